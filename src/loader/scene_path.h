// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class FileQF;

// Where a scene's texel files are found: beside the scene file. A scene and
// its texel files travel together as one folder, so a relative name in a
// "Prefix:" statement is taken against the scene file's folder, wherever the
// program runs; an absolute name stays as it is. Every program loads a scene
// through LoadSceneFile, so they all find the same texel files.

// The folder of a scene file's path: everything before its last '/' ("/"
// for a file at the root), or "" when the path names no folder, which
// stands for the current directory.
std::string SceneFolder(const std::string& scenePath);

// A texel file's name taken against a folder: the name itself when it is
// absolute or empty or the folder is "", else folder/name.
std::string TexelPath(const std::string& folder, const char* name);

// Loads the scene file at path into scene with its texel files looked up in
// the scene file's folder, within scene.limits. False when the file cannot
// be read to its end; scene.loadError then says why.
bool LoadSceneFile(FileQF& scene, const char* path);

// The same for a scene file's text held in memory, its texel files looked
// up in texelFolder ("" for the current directory).
bool LoadSceneText(FileQF& scene, const std::string& text, const std::string& texelFolder);
