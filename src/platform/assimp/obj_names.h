// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The library's OBJ reader looks each object, group and material name up
// among all it has seen, one by one, and keeps a mesh of its own for each:
// a file of a million one-face objects takes hours. The import flattens
// every object and group into one mesh anyway, so past this many their
// names are set aside (each such line read as a comment) and every face is
// kept; materials carry colours and textures, so past this many distinct
// ones the file is refused.
inline constexpr int kMaxObjGroups = 4096;
inline constexpr int kMaxObjMaterials = 4096;

struct ObjNamesQF {
  int64_t groups = 0;     // "o" and "g" lines
  int64_t materials = 0;  // distinct names after "usemtl"
};

// Counts an OBJ file's names. Text that is no OBJ counts nothing.
ObjNamesQF CountObjNames(std::string_view text);

// The text with every "o" and "g" line made a comment.
void SetGroupsAside(std::string& text);

// True when the OBJ text is within kMaxObjMaterials; false with the reason
// in *error.
bool CheckObjMaterials(const ObjNamesQF& names, std::string* error);
