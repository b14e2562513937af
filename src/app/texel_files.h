// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// The texel files a scene file names in its "Prefix:" statements, as paths
// from the current directory (found beside the scene, as the loader finds
// them): what a watch looks at besides the scene, and what a run that writes
// files must not write over. The scene must have been opened as a regular
// file within its limit first; a file that cannot be read names none.
std::vector<std::string> TexelFilesOf(const std::string& scene);
