#include "scene_tools.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool LoadSceneFile(FileQF& scene, const std::string& path, std::string* error) {
  std::error_code code;
  if (fs::is_directory(path, code)) {
    *error = "is a folder, not a scene file";
    return false;
  }
  {
    std::ifstream probe(path);
    if (!probe.is_open()) {
      *error = std::strerror(errno != 0 ? errno : ENOENT);
      return false;
    }
  }
  const fs::path file = fs::absolute(path, code);
  const fs::path before = fs::current_path(code);
  fs::current_path(file.parent_path(), code);
  if (code) {
    *error = "cannot enter its folder: " + code.message();
    return false;
  }
  const bool loaded = scene.Load(file.filename().c_str());
  fs::current_path(before, code);
  if (!loaded) *error = "a read error stopped the reading";
  return loaded;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      static_cast<void>(std::snprintf(hex, sizeof hex, "\\x%02X", c));
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}
