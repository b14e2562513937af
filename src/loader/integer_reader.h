// SPDX-License-Identifier: MIT
#pragma once

#include <istream>

// Reads a whole number from a stream as the scene format reads it: the way
// the C++ library's extraction of a long long reads decimal digits in the
// classic locale, character for character, without going through the
// locale's facets on every number (which cost more than the rest of a
// triangle's line).
//
// After the stream's leading white space: an optional sign, then decimal
// digits (leading zeros included). The first character that is no digit is
// left in the stream.
//   - no digit taken ("", "+", "-x"): 0, failbit;
//   - beyond the range of a long long: the extreme of its sign, failbit (the
//     digits after the overflow are taken all the same);
//   - otherwise the number.
// Meeting the end of the stream sets eofbit. Leaves the value unchanged when
// the stream has nothing but white space left (failbit and eofbit, as the
// sentry sets them).
void ReadWholeNumber(std::istream& in, long long& value);
