// SPDX-License-Identifier: MIT
#include "app/demo_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "view/startup.h"

#ifndef QF_SOURCE_ASSETS
#define QF_SOURCE_ASSETS ""
#endif

namespace {

bool HoldsDemo(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat st {};
  return stat((folder + "/" + startup::kSceneFile).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the running program.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

}  // namespace

std::string DemoFolder() {
  if (const char* env = std::getenv("QUILLFEN_DATA_DIR"); env != nullptr && HoldsDemo(env)) return env;
  const std::string program = ProgramFolder();
  if (!program.empty() && HoldsDemo(program + "/../share/quillfen")) return program + "/../share/quillfen";
  if (HoldsDemo(QF_SOURCE_ASSETS)) return QF_SOURCE_ASSETS;
  return "";
}

std::string DemoFile(const char* name) {
  const std::string folder = DemoFolder();
  return folder.empty() ? name : folder + "/" + name;
}
