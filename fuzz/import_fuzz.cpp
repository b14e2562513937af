// SPDX-License-Identifier: MIT
// libFuzzer target for qf import's path, one model format a build
// (QF_FUZZ_EXTENSION: .obj, .ply, .stl, .gltf or .dae): each input is
// written as a model file of that kind in a folder of its own and run
// through what qf import does short of writing files - read within its
// limits by the library on its bounded parse, joined, cleaned and converted
// into scene text and texel files. For OBJ, the text after a line "#mtl"
// goes to the material library m.mtl beside the model, which the OBJ part
// may name. Inputs are capped, so a run finds faults rather than large
// models.
//
//   build/fuzz/fuzz/import_obj_fuzz -dict=fuzz/import_obj.dict fuzz/corpus_obj
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "model/clean.h"
#include "model/convert.h"
#include "platform/assimp/model_reader.h"

#ifndef QF_FUZZ_EXTENSION
#define QF_FUZZ_EXTENSION ".obj"
#endif

namespace {

constexpr size_t kMaxInput = size_t{1} << 16;
// The library loops for ever on some inputs (a PLY whose list property
// names no type it knows): its process is ended past this, as a user would
// end qf import, and that is a refusal, not a fault found here.
constexpr double kParseSeconds = 5;
constexpr std::string_view kMaterialMark = "\n#mtl\n";

// The run's own folder, removed when it ends.
struct Scratch {
  Scratch() : path(std::filesystem::temp_directory_path() / ("qf_import_fuzz_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const Scratch scratch;
  return scratch.path;
}

void Write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path model = Folder() / ("model" QF_FUZZ_EXTENSION);
  std::string_view material;
  if (std::string_view(QF_FUZZ_EXTENSION) == ".obj") {
    if (const size_t mark = input.find(kMaterialMark); mark != std::string_view::npos) {
      material = input.substr(mark + kMaterialMark.size());
      input = input.substr(0, mark);
    }
    Write(Folder() / "m.mtl", material);
  }
  Write(model, input);

  ModelReadOptionsQF read;
  read.maxBytes = kMaxInput;
  read.parseSeconds = kParseSeconds;
  read.keepParseProcess = true;
  model::Mesh mesh;
  ModelReadReportQF report;
  std::string error;
  if (!ReadModel(model.string(), read, &mesh, &report, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  // Every corner the reader made names a vertex or is marked bad.
  for (const model::Face& face : mesh.faces) {
    for (const uint32_t corner : face.corners) {
      if (corner != UINT32_MAX && corner >= mesh.positions.size()) __builtin_trap();
    }
  }
  model::DropCounts drops = report.drops;
  model::JoinIdenticalVertices(mesh);
  model::CleanFaces(mesh, &drops);
  if (mesh.faces.empty()) return 0;
  model::ConvertOptions convert;
  convert.texelStem = "fuzz";
  model::Converted scene;
  if (!model::Convert(std::move(mesh), convert, &scene, &error) && error.empty()) __builtin_trap();
  return 0;
}
