// SPDX-License-Identifier: MIT
#include "loader/scene_path.h"

#include "loader/file.h"
#include "loader/texel_path.h"

bool LoadSceneFile(FileQF& scene, const char* path) {
  // Set before Load runs, so that texel files met during the load are looked up beside the scene.
  scene.texelFolder = SceneFolder(path);
  return scene.Load(path);
}

bool LoadSceneText(FileQF& scene, const std::string& text, const std::string& texelFolder) {
  scene.texelFolder = texelFolder;
  return scene.LoadText(text);
}
