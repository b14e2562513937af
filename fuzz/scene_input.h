// SPDX-License-Identifier: MIT
#pragma once

// What the fuzz targets share: each input becomes a scene file in a folder of
// the target's own, the current directory, so that relative texel names find
// nothing but the scene file itself.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// Makes the folder and enters it; false when that fails.
inline bool EnterScratchFolder(const char* prefix, std::string& scenePath) {
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) return false;
  scenePath = pattern + "/scene.qfa";
  return true;
}

// Writes the input as the scene file; false when it cannot be written.
inline bool WriteScene(const std::string& scenePath, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(scenePath.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  return true;
}

}  // namespace fuzz
