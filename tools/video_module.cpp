// SPDX-License-Identifier: MIT
#include "video_module.h"

#include <dlfcn.h>

#include "app/demo_files.h"

namespace {

constexpr const char* kModuleFile = "qf-video.so";

}  // namespace

const QfVideoApi* VideoModule(std::string* error) {
  static const QfVideoApi* api = nullptr;
  static std::string why;
  // The first call settles the outcome: either the table or a non-empty reason is kept, so later
  // calls repeat it without another dlopen, even if the file has appeared since.
  if (api != nullptr || !why.empty()) {
    if (api == nullptr) *error = why;
    return api;
  }
  const std::string path = ModuleFile(kModuleFile);
  if (path.empty()) {
    why = std::string("the video back end, ") + kModuleFile + ", is not installed beside qf";
  } else if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); module == nullptr) {
    // dlerror can return null, which must not be appended to a string.
    const char* reason = dlerror();
    why = "cannot load the video back end " + path + ": " + (reason != nullptr ? reason : "unknown");
  } else {
    using Entry = const QfVideoApi* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, kQfVideoApiSymbol));
    const QfVideoApi* table = entry != nullptr ? entry() : nullptr;
    // A missing symbol, a null table and a version mismatch all end in the same refusal.
    if (table == nullptr || table->version != kQfVideoPluginVersion) {
      why = path + " is not this qf's video back end";
    } else {
      // The module is never closed, so a table that lives inside it stays valid for later callers.
      api = table;
    }
  }
  if (api == nullptr) *error = why;
  return api;
}
