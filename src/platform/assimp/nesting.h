// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The library reads JSON (glTF) and XML (Collada and the other XML formats)
// by descending one call a level, so text nested deeper than the parse's
// stack holds would end the program. This many levels are read; deeper text
// is refused before the parse, and what nests in other ways (a node chain
// of indices) is held by the parse's own stack.
inline constexpr int kMaxNesting = 100000;

// Holds JSON or XML text (known by its first character that is no space:
// '{' or '[', or '<') to kMaxNesting levels of arrays and objects or of
// elements. True when it is neither or within; false with the reason, the
// line and the depth, in *error.
bool CheckNesting(std::string_view text, std::string* error);
