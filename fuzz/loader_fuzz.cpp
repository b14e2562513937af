// SPDX-License-Identifier: MIT
// libFuzzer target for the scene-file loader: every input is written to a
// scene file in a folder of its own and loaded, once with a listener and
// once without. Texel files are looked up in that folder, so relative names
// find nothing but the scene file itself.
//
//   build/fuzz/fuzz/loader_fuzz -rss_limit_mb=4096 fuzz/corpus
//
// The loader's default limits hold: a texture reads its texel file only up
// to 4096 x 4096 texels, and a scene's textures share a budget of 256 MiB.
#include <cstddef>
#include <cstdint>
#include <string>

#include "loader/file.h"
#include "scene_input.h"

namespace {

std::string scenePath;

struct Quiet : ListenerQF {
  int64_t notes = 0;
  void Note(const NoteQF&) override { ++notes; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return fuzz::EnterScratchFolder("qf_loader_fuzz", scenePath) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteScene(scenePath, data, size)) return 0;

  FileQF plain;
  plain.Load(scenePath.c_str());
  FileQF heard;
  Quiet quiet;
  heard.listener = &quiet;
  heard.Load(scenePath.c_str());
  return 0;
}
