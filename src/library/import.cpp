// SPDX-License-Identifier: MIT
// Scene::Import: a model file made a scene as `qf import` makes it - read,
// cleaned, simplified when asked, converted - with its texel files written
// to a folder of its own that goes with the last user of the scene.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "io/output_file.h"
#include "library/scene_source.h"
#include "model/axes.h"
#include "model/clean.h"
#include "model/convert.h"
#include "model/texels.h"
#include "platform/assimp/model_reader.h"
#include "platform/meshopt/simplify.h"
#include "quillfen/scene.h"

namespace {

using quillfen::Error;
using quillfen::ImportOptions;

model::ConvertOptions ConvertOptionsOf(const ImportOptions& options, const std::string& stem) {
  model::Up up = model::Up::kY;
  if (!model::ParseUp(options.up, &up))
    throw Error("", "up: \"" + options.up + "\" is not x, y, z, -x, -y or -z");
  if (!(options.scale > 0) || !std::isfinite(options.scale))
    throw Error("", "scale: must be a positive finite number");
  if (options.ambient != -1 && !(options.ambient >= 0 && options.ambient <= 1))
    throw Error("", "ambient: must be a number from 0 to 1");
  if (options.textureSide != 0 &&
      (options.textureSide < model::kMinTextureSide || options.textureSide > model::kMaxTextureSide))
    throw Error("", "texture side: must be " + std::to_string(model::kMinTextureSide) + " to " +
                        std::to_string(model::kMaxTextureSide));
  if (options.maxTriangles < 0)
    throw Error("", "max triangles: " + std::to_string(options.maxTriangles) + " is below 0");
  if (options.maxBytes < 0) throw Error("", "max size: " + std::to_string(options.maxBytes) + " is below 0");
  model::ConvertOptions convert;
  convert.up = up;
  convert.flip = options.flip;
  convert.doubleSided = options.doubleSided;
  convert.fixWinding = options.fixWinding;
  convert.scale = options.scale;
  convert.dither = options.dither ? model::Dither::kFloydSteinberg : model::Dither::kNone;
  convert.textureSide = options.textureSide;
  convert.texelStem = stem;
  const auto& [x, y, z] = options.light;
  if (x != 0 || y != 0 || z != 0) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
      throw Error("", "light: must be a direction: three finite numbers, not all zero");
    convert.light.direction = {x, y, z};
  }
  if (options.ambient >= 0) convert.light.ambient = options.ambient;
  convert.light.enabled = options.lit;
  return convert;
}

// A folder of its own in the temporary folder, removed whole when the last
// holder lets it go.
std::shared_ptr<const std::string> OwnFolder(const std::string& model) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw Error(model, "cannot make a folder for its texel files: " + std::string(std::strerror(errno)));
  return {new std::string(pattern), [](const std::string* folder) {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
            delete folder;
          }};
}

}  // namespace

namespace quillfen {

Scene Scene::Import(const std::string& path, const ImportOptions& options, const Limits& limits) {
  const std::string stem = std::filesystem::path(path).stem().string();
  model::ConvertOptions convert = ConvertOptionsOf(options, stem.empty() ? "model" : stem);
  ModelReadOptionsQF read;
  read.maxBytes = options.maxBytes;
  model::Mesh mesh;
  ModelReadReportQF report;
  std::string error;
  if (!ReadModel(path, read, &mesh, &report, &error)) throw Error(path, error);
  model::DropCounts drops = report.drops;
  model::JoinIdenticalVertices(mesh);
  model::CleanFaces(mesh, &drops);
  if (options.maxTriangles > 0 && !mesh.faces.empty()) {
    SimplifyMesh(mesh, options.maxTriangles);
    model::DropCounts after;
    model::CleanFaces(mesh, &after);  // collapses can leave slivers of no area
  }
  if (mesh.faces.empty()) throw Error(path, "nothing to draw: no faces");
  model::Converted converted;
  if (!model::Convert(std::move(mesh), convert, &converted, &error)) throw Error(path, error);

  // The texel files where the scene's loads find them.
  std::shared_ptr<const std::string> folder;
  if (!converted.texelFiles.empty()) folder = OwnFolder(path);
  for (const model::TexelFile& file : converted.texelFiles) {
    const std::string at = *folder + "/" + file.name;
    if (!io::WriteFile(at, file.texels.data(), file.texels.size(), &error)) throw Error(at, error);
  }
  std::shared_ptr<Source> source =
      library::CheckedSource(path, std::move(converted.scene), folder ? *folder : "", limits);
  source->ownFolder = folder;
  // What the reader could not use comes first, as qf import says it.
  std::vector<Warning> notes;
  for (const std::string& note : report.notes) notes.push_back({path, 0, note});
  source->warnings.insert(source->warnings.begin(), notes.begin(), notes.end());
  return Scene(std::move(source));
}

}  // namespace quillfen
