// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "io/input_file.h"

// Holds what a PLY file declares to what the file can hold, before the
// importing library reads it, so that a short file cannot make the library
// reserve room for billions of elements:
//   - each element's count against the bytes after the header, at least one
//     byte an element in ascii (a digit on a line) and, in binary, its scalar
//     properties and each list's count;
//   - in ascii, each list's length against the bytes after it (a negative
//     length reads as a vast one).
// Reads the freshly opened file from its start. True when the file is no PLY
// file or all fits, false with the reason in *error. A request to stop ends
// the check with true: the library then stops at once.
bool CheckPlyHeader(io::InputFile& file, std::string* error);
