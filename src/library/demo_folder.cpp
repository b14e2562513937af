// SPDX-License-Identifier: MIT
#include "library/demo_folder.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "view/startup.h"

namespace {

// How many folders above its own the library looks: lib/python3/
// dist-packages/quillfen/ is four below the prefix.
constexpr int kFoldersUp = 5;
// Relative to each folder tried, so a prefix of /usr gives /usr/share/quillfen.
constexpr const char* kDataWay = "share/quillfen";

// The scene file alone vouches for the folder. An empty name is refused, as it would otherwise
// test the file system's root.
bool HoldsDemo(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && stat((folder + "/" + startup::kSceneFile).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

}  // namespace

namespace library {

std::string DemoFolder() {
  if (const char* env = std::getenv("QUILLFEN_DATA_DIR"); env != nullptr && HoldsDemo(env)) return env;
  Dl_info info{};
  // Asking about a function of this code yields the file that holds it.
  if (dladdr(reinterpret_cast<void*>(&DemoFolder), &info) == 0 || info.dli_fname == nullptr) return "";
  std::error_code error;
  std::filesystem::path from = std::filesystem::canonical(info.dli_fname, error).parent_path();
  if (error) return "";
  for (int up = 0; up <= kFoldersUp && !from.empty(); ++up, from = from.parent_path()) {
    std::string folder = (from / kDataWay).string();
    if (HoldsDemo(folder)) return folder;
    // The root is its own parent, so going on would only test it again.
    if (from == from.root_path()) break;
  }
  return "";
}

}  // namespace library
