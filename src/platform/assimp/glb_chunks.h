// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Holds a binary glTF file's declared lengths to the file before the library
// allocates for them: the total length in its header, and each chunk's
// length (version 2) or the scene's (version 1) to the bytes left after it.
// True when the bytes are no binary glTF or every length fits; false with
// the reason in *error.
bool CheckGlbChunks(std::string_view file, std::string* error);

// The JSON chunk of a binary glTF file of version 2 (empty when it has
// none), for the checks of its text.
std::string_view GlbJson(std::string_view file);
