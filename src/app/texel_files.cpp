// SPDX-License-Identifier: MIT
#include "app/texel_files.h"

#include <cstring>
#include <fstream>

#include "loader/scene_path.h"

// Collects, in file order and with repeats, what follows each "Prefix: " at the very start of a
// line, joined to the scene's folder. An indented statement is passed over.
std::vector<std::string> TexelFilesOf(const std::string& scene) {
  std::vector<std::string> files;
  std::ifstream in(scene, std::ios::binary);
  const std::string folder = SceneFolder(scene);
  std::string line;
  constexpr const char* kPrefix = "Prefix: ";
  while (std::getline(in, line)) {
    if (line.compare(0, std::strlen(kPrefix), kPrefix) != 0) continue;
    std::string name = line.substr(std::strlen(kPrefix));
    if (name.empty()) continue;
    files.push_back(TexelPath(folder, name.c_str()));
  }
  return files;
}
