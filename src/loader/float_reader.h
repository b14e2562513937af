// SPDX-License-Identifier: MIT
#pragma once

#include <istream>

// Reads a float from a stream the one way the scene format knows, whatever
// C++ library the program is built with (the libraries disagree on what a
// float's characters are: one takes "0x1p3", "inf" and "1e3e3" whole, the
// other stops at the "x", reads no "inf" and stops at the second "e").
//
// The characters taken, after the stream's leading white space: an optional
// sign; digits with at most one decimal point; once a digit has been seen,
// an "e" or "E" with an optional sign and digits. Nothing else is taken.
// What was taken is converted as strtof converts it, in the C locale:
//   - nothing taken, or not all of it a number ("1e", "+", "."): 0, failbit;
//   - beyond the float range: the largest float of its sign, failbit;
//   - otherwise the nearest float (tiny values go to 0 or a subnormal).
// Meeting the end of the stream sets eofbit. A leading zero run is kept as
// one zero. Leaves the value unchanged when the stream has nothing but white
// space left (failbit and eofbit, as the sentry sets them).
void ReadFloat(std::istream& in, float& value);
