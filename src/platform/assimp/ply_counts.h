// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Holds what a PLY file declares to what the file can hold, before the
// importing library reads it, so that a short file cannot make the library
// reserve room for billions of elements:
//   - each element's count against the bytes after the header, at least one
//     byte an element in ascii (a digit on a line) and, in binary, its scalar
//     properties and each list's count;
//   - in ascii, each list's length against the bytes after it (a negative
//     length reads as a vast one);
//   - the header's end, a line of its own, as the library's reader loops for
//     ever on a header that names end_header only within another line.
// True when the file's bytes are no PLY file or all fits, false with the reason in *error. A request to stop
// ends the check with true: the library then stops at once.
bool CheckPlyHeader(std::string_view file, std::string* error);
