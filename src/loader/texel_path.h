// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where a scene's texel files are found: beside the scene file. A scene and
// its texel files travel together as one folder, so a relative name in a
// "Prefix:" statement is taken against the scene file's folder, wherever the
// program runs; an absolute name stays as it is.

// The folder of a scene file's path: everything before its last '/' ("/"
// for a file at the root), or "" when the path names no folder, which
// stands for the current directory.
std::string SceneFolder(const std::string& scenePath);

// A texel file's name taken against a folder: the name itself when it is
// absolute or empty or the folder is "", else folder/name.
std::string TexelPath(const std::string& folder, const char* name);
