// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class FileQF;

// Every program loads a scene through LoadSceneFile, so they all find the
// same texel files: beside the scene file (loader/texel_path.h).

// Loads the scene file at path into scene with its texel files looked up in
// the scene file's folder, within scene.limits. False when the file cannot
// be read to its end; scene.loadError then says why.
bool LoadSceneFile(FileQF& scene, const char* path);

// The same for a scene file's text held in memory, its texel files looked
// up in texelFolder ("" for the current directory).
bool LoadSceneText(FileQF& scene, const std::string& text, const std::string& texelFolder);
