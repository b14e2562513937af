// SPDX-License-Identifier: MIT
#include "loader/texel_path.h"

// Splits the folder off a scene path and joins texel names to it: "a/b.txt" gives "a", and "t.raw"
// then becomes "a/t.raw".
std::string SceneFolder(const std::string& scenePath) {
  const size_t slash = scenePath.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return scenePath.substr(0, slash);
}

std::string TexelPath(const std::string& folder, const char* name) {
  if (folder.empty() || name[0] == '\0' || name[0] == '/') return name;
  if (folder.back() == '/') return folder + name;
  return folder + '/' + name;
}
