// SPDX-License-Identifier: MIT
// qf import: a model file of any format the importer reads, as a scene file
// and its texel files for the viewer.
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/view_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "io/output_file.h"
#include "model/clean.h"
#include "model/convert.h"
#include "model/texels.h"
#include "platform/assimp/model_reader.h"
#include "platform/meshopt/simplify.h"

namespace {

struct ImportOptions {
  std::string model;
  std::string output;
  std::string up = "y";
  bool flip = false;
  bool doubleSided = false;
  bool fixWinding = false;
  double scale = 1;
  std::vector<double> light;
  double ambient = -1;
  bool noLight = false;
  bool noDither = false;
  int textureSide = 0;
  int64_t maxTriangles = 0;
  int64_t maxSize = kDefaultMaxModelBytes;
  bool force = false;
  bool listFormats = false;
  bool quiet = false;
};

// Checks that the run may write these files: none is an input or another
// output, and none exists unless --force.
bool MayWrite(const std::string& model, const std::vector<std::string>& paths, bool force) {
  io::RunFiles files;
  files.AddInput(model, "the model");
  for (size_t i = 0; i < paths.size(); ++i) files.AddOutput(paths[i], i == 0 ? "the scene" : "a texel file");
  if (const std::string clash = files.Clash(); !clash.empty()) {
    std::cerr << "qf import: " << clash << '\n';
    return false;
  }
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!force && std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
      std::cerr << "qf import: " << path << ": exists; --force replaces it\n";
      return false;
    }
  }
  return true;
}

// An option's number checked as it is given, with a short message: CLI11's
// own ranges print their bounds in full (a 309-digit largest double) and let
// NaN through.
CLI::Validator FiniteAtLeast(double low, bool open, double high, const std::string& message) {
  return {[=](std::string& text) -> std::string {
            double value = 0;
            const bool ok = ParseFinite(text, &value) && (open ? value > low : value >= low) && value <= high;
            return ok ? std::string() : message;
          },
          "", ""};
}

// The light's direction: three finite numbers, not all zero. One so long
// that its length is beyond floating point is shortened, keeping its way.
bool LightDirection(const std::vector<double>& light, model::Vec3* direction) {
  double longest = 0;
  for (const double v : light) {
    if (!std::isfinite(v)) return false;
    longest = std::max(longest, std::fabs(v));
  }
  if (light.size() != 3 || !(longest > 0)) return false;
  *direction = {light[0], light[1], light[2]};
  if (!std::isfinite(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]))
    *direction = {light[0] / longest, light[1] / longest, light[2] / longest};
  return true;
}

std::string DropText(const model::DropCounts& drops) {
  return std::to_string(drops.points) + " points, " + std::to_string(drops.lines) + " lines, " +
         std::to_string(drops.nonFinite) + " non-finite, " + std::to_string(drops.badIndices) +
         " bad indices, " + std::to_string(drops.degenerate) + " degenerate";
}

int RunImport(const ImportOptions& options) {
  if (options.listFormats) {
    std::string list = ModelExtensions();
    for (char& c : list) c = c == ';' ? '\n' : c;
    std::cout << list << '\n';
    return 0;
  }
  if (options.model.empty()) {
    std::cerr << "qf import: no model file given (qf import --help)\n";
    return 2;
  }
  model::Vec3 light{};
  if (!options.light.empty() && !LightDirection(options.light, &light)) {
    std::cerr << "qf import: --light: must be a direction: three finite numbers, not all zero\n";
    return 2;
  }
  const std::filesystem::path modelPath(options.model);
  const std::string output =
      options.output.empty() ? modelPath.filename().replace_extension(".qfa").string() : options.output;
  const std::filesystem::path outputPath(output);
  const std::string stem = outputPath.stem().string();

  model::ConvertOptions convert;
  convert.up = options.up == "z" ? model::Up::kZ : model::Up::kY;
  convert.flip = options.flip;
  convert.doubleSided = options.doubleSided;
  convert.fixWinding = options.fixWinding;
  convert.scale = options.scale;
  convert.dither = !options.noDither;
  convert.textureSide = options.textureSide;
  convert.texelStem = stem;
  if (!options.light.empty()) convert.light.direction = light;
  if (options.ambient >= 0) convert.light.ambient = options.ambient;
  convert.light.enabled = !options.noLight;

  // Asked to stop, the import leaves no temporary file behind.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, [](int) { io::RequestInterrupt(); });

  // The scene's own name is checked before the model is read, the texel
  // files' once it is known how many there are.
  if (!MayWrite(options.model, {output}, options.force)) return 2;

  ModelReadOptions read;
  read.maxBytes = options.maxSize;
  read.progress = !options.quiet && isatty(STDERR_FILENO) != 0;
  model::Mesh mesh;
  ModelReadReport report;
  std::string error;
  if (!ReadModel(options.model, read, &mesh, &report, &error)) {
    std::cerr << "qf import: " << options.model << ": " << error << '\n';
    return 2;
  }
  for (const std::string& note : report.notes)
    std::cerr << "qf import: " << options.model << ": " << note << '\n';
  model::DropCounts drops = report.drops;
  model::JoinIdenticalVertices(mesh);
  model::CleanFaces(mesh, &drops);
  int64_t simplified = 0;
  if (options.maxTriangles > 0 && !mesh.faces.empty()) {
    simplified = SimplifyMesh(mesh, options.maxTriangles);
    model::DropCounts after;
    model::CleanFaces(mesh, &after);  // collapses can leave slivers of no area
    simplified += after.Total();
  }
  if (mesh.faces.empty()) {
    std::cerr << "qf import: " << options.model << ": nothing to draw: no faces";
    if (drops.Total() > 0)
      std::cerr << " (" << drops.Total() << " primitives dropped: " << DropText(drops) << ")";
    std::cerr << '\n';
    return 2;
  }

  // Every file is written in full under a temporary name before the first
  // is renamed into place, the scene last: a failure leaves no scene naming
  // missing texels and never a half-written file. The scene's text goes
  // straight to its file, a mesh at a time.
  io::OutputFile sceneFile;
  if (!sceneFile.Open(output)) {
    std::cerr << "qf import: " << output << ": " << sceneFile.Error() << '\n';
    return 2;
  }
  convert.sink = [&sceneFile](const std::string& text) { return sceneFile.Write(text.data(), text.size()); };
  model::Converted scene;
  if (!model::Convert(std::move(mesh), convert, &scene, &error)) {
    if (!sceneFile.Error().empty()) {
      std::cerr << "qf import: " << output << ": " << sceneFile.Error() << '\n';
    } else {
      std::cerr << "qf import: " << options.model << ": " << error << '\n';
    }
    return 2;
  }
  // Texel files beside the scene, named in it without a folder, so the
  // scene is shown from its own folder.
  const std::filesystem::path folder = outputPath.parent_path();
  std::vector<std::string> paths{output};
  for (const model::TexelFile& file : scene.texelFiles) paths.push_back((folder / file.name).string());
  if (!MayWrite(options.model, paths, options.force)) return 2;
  std::vector<std::unique_ptr<io::OutputFile>> texelFiles;
  for (size_t i = 0; i < scene.texelFiles.size(); ++i) {
    auto file = std::make_unique<io::OutputFile>();
    const std::vector<uint8_t>& texels = scene.texelFiles[i].texels;
    if (!file->Open(paths[i + 1]) || !file->Write(texels.data(), texels.size())) {
      std::cerr << "qf import: " << paths[i + 1] << ": " << file->Error() << '\n';
      return 2;
    }
    texelFiles.push_back(std::move(file));
  }
  for (size_t i = 0; i < texelFiles.size(); ++i) {
    if (!texelFiles[i]->Commit()) {
      std::cerr << "qf import: " << paths[i + 1] << ": " << texelFiles[i]->Error() << '\n';
      return 2;
    }
  }
  if (!sceneFile.Commit()) {
    std::cerr << "qf import: " << output << ": " << sceneFile.Error() << '\n';
    return 2;
  }

  if (!options.quiet) {
    std::ostringstream s;
    s << "qf import: " << options.model << " -> " << output << ": " << scene.meshes << " meshes, "
      << scene.triangles << " triangles";
    if (drops.Total() > 0) s << "; dropped " << drops.Total() << " (" << DropText(drops) << ")";
    if (options.maxTriangles > 0) s << "; " << simplified << " simplified away";
    s << "; " << scene.collapsed << " collapsed at this scale";
    if (options.fixWinding) s << "; " << scene.reversed << " reversed";
    s << "; " << scene.texturesMapped << " textures in " << scene.texelFiles.size() << " texel files";
    if (scene.texturesBaked > 0)
      s << " (" << scene.texturesBaked << " baked into colours past the texel budget)";
    s << "; " << scene.colorsUsed << " colours; " << scene.unitsPerModelUnit << " units per model unit\n";
    std::cerr << s.str();
  }
  return 0;
}

}  // namespace

void AddImportCommand(CLI::App& qf, std::vector<Command>& commands) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* app = qf.add_subcommand("import", "Make a scene file (and texel files) of a model file");
  app->add_option("MODEL", options->model, "Model file (qf import --list-formats lists what is read)");
  app->add_option("-o,--output", options->output,
                  "Scene file to write (default: the model's name, .qfa, here)");
  app->add_option("--up", options->up, "The model's up axis")
      ->check(CLI::IsMember({"y", "z"}))
      ->capture_default_str();
  app->add_flag("--flip", options->flip, "Reverse every face (for a model that shows its inside)");
  app->add_flag("--double-sided", options->doubleSided, "Draw both sides of every face");
  app->add_flag("--fix-winding", options->fixWinding, "Orient faces consistently, each closed piece outward");
  app->add_option("--scale", options->scale, "Size against the fit to the default view")
      ->check(FiniteAtLeast(0, true, DBL_MAX, "must be a positive finite number"))
      ->capture_default_str();
  app->add_option("--light", options->light,
                  "Direction toward the light: X,Y,Z (x right, y up, z to the viewer; -1,2,3)")
      ->delimiter(',')
      ->expected(3);
  app->add_option("--ambient", options->ambient,
                  "Share of a face's colour kept when turned from the light (0.3)")
      ->check(FiniteAtLeast(0, false, 1, "must be a number from 0 to 1"));
  app->add_flag("--no-light", options->noLight, "Flat colours, no baked light");
  app->add_flag("--no-dither", options->noDither, "Nearest palette colour for texels, no error diffusion");
  app->add_option("--texture-size", options->textureSide,
                  "Side of every texel file (default: from the image)")
      ->check(CLI::Range(model::kMinTextureSide, model::kMaxTextureSide));
  app->add_option("--max-triangles", options->maxTriangles,
                  "Simplify to at most N triangles (before --double-sided doubles them)")
      ->check(FiniteAtLeast(1, false, 9e18, "must be a whole number of at least 1"));
  app->add_option("--max-size", options->maxSize,
                  "Largest model file read: bytes, or with KiB, MiB, GiB (512 MiB)")
      ->transform(CLI::AsSizeValue(false));
  app->add_flag("--force", options->force, "Replace files that exist");
  app->add_flag("--list-formats", options->listFormats, "List the model file extensions read");
  app->add_flag("-q,--quiet", options->quiet, "No summary");
  app->footer(
      "The scene has one lattice, \"Tazu\", the one the viewer turns, centred and scaled so that no\n"
      "coordinate wraps at any angle. Texel files are written beside the scene as NAME-N.raw and named\n"
      "without a folder: show the scene from its own folder.");
  commands.push_back({app, [options] { return RunImport(*options); }});
}
