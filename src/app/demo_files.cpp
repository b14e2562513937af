// SPDX-License-Identifier: MIT
#include "app/demo_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "view/startup.h"

#ifndef QF_DATA_FROM_PROGRAM
#define QF_DATA_FROM_PROGRAM "../share/quillfen"
#endif
#ifndef QF_MODULES_FROM_PROGRAM
#define QF_MODULES_FROM_PROGRAM "../lib/quillfen"
#endif

namespace {

// How many folders above the program's own are tried, for the programs and
// tests a build tree keeps in its subfolders.
constexpr int kFoldersUp = 2;
// The page's file that tells its folder; the module beside it may still be
// unbuilt, and copying it then names what is missing.
constexpr const char* kPageFile = "index.html";

bool Holds(const std::string& folder, const char* name) {
  if (folder.empty()) return false;
  struct stat st {};
  return stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder of the running program.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length has to come from its result.
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash);
}

// The first folder, that way from the program's folder or a folder above
// it, that holds the file.
std::string FolderHolding(const char* way, const char* name) {
  const std::string program = ProgramFolder();
  if (program.empty()) return "";
  std::filesystem::path from(program);
  for (int up = 0; up <= kFoldersUp; ++up, from = from.parent_path()) {
    std::string folder = (from / way).lexically_normal().string();
    if (Holds(folder, name)) return folder;
  }
  return "";
}

// The first data folder that holds the file.
std::string DataFolderHolding(const char* name) {
  if (const char* env = std::getenv("QUILLFEN_DATA_DIR"); env != nullptr && Holds(env, name)) return env;
  return FolderHolding(DataFolderFromProgram(), name);
}

}  // namespace

const char* DataFolderFromProgram() {
  return QF_DATA_FROM_PROGRAM;
}

std::string DemoFolder() {
  return DataFolderHolding(startup::kSceneFile);
}

std::string DemoFile(const char* name) {
  const std::string folder = DemoFolder();
  return folder.empty() ? name : folder + "/" + name;
}

std::string PageFolder() {
  return DataFolderHolding(kPageFile);
}

std::string ModuleFile(const char* name) {
  const std::string folder = FolderHolding(QF_MODULES_FROM_PROGRAM, name);
  return folder.empty() ? "" : folder + "/" + name;
}
