// SPDX-License-Identifier: MIT
// qf import: a model file of any format the importer reads, as a scene file
// and its texel files for the viewer.
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/limit_options.h"
#include "app/view_options.h"
#include "color_options.h"
#include "command.h"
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
  std::string rotate;
  bool flip = false;
  bool doubleSided = false;
  bool fixWinding = false;
  double scale = 1;
  std::string light;
  double ambient = -1;
  bool noLight = false;
  ColorOptionsQF colors;
  int textureSide = 0;
  std::string textureRoot;
  // 0 means no simplifying; the option itself accepts nothing below 1.
  int64_t maxTriangles = 0;
  int64_t maxSize = kDefaultMaxModelBytes;
  bool force = false;
  bool listFormats = false;
  bool quiet = false;
};

// What the options say once checked: the conversion and the names written.
struct ImportPlan {
  model::ConvertOptions convert;
  std::string output;            // the scene file
  std::filesystem::path folder;  // where the texel files go beside it
};

// What the import made on its way, for the summary.
struct ImportCounts {
  model::DropCounts drops;
  int64_t simplified = 0;
  int texturesFound = 0;
};

void Say(const std::string& message) {
  std::cerr << "qf import: " << message << '\n';
}

// "1 mesh", "2 meshes".
std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks that the run may write these files: none is an input or another
// output. Files of the same names are replaced, as every qf output is.
bool MayWrite(const ColorOptionsQF& colors, const std::vector<std::string>& inputs,
              const std::vector<std::string>& paths) {
  io::RunFiles files;
  for (size_t i = 0; i < inputs.size(); ++i)
    files.AddInput(inputs[i], i == 0 ? "the model" : "a file it names");
  AddColorInputs(colors, files);
  for (size_t i = 0; i < paths.size(); ++i) files.AddOutput(paths[i], i == 0 ? "the scene" : "a texel file");
  if (const std::string clash = files.Clash(); !clash.empty()) {
    Say(clash);
    return false;
  }
  return true;
}

// An option's number checked as it is given, with a short message: CLI11's
// own ranges print their bounds in full (a 309-digit largest double) and let
// NaN through.
CLI::Validator FiniteAtLeast(double low, bool open, double high, const std::string& message) {
  // Makes a check that returns an empty string to accept and the message to refuse, as CLI11
  // expects. With open set, low itself is refused: 0 fails for --scale but passes for --ambient.
  return {[=](std::string& text) -> std::string {
            double value = 0;
            const bool ok = ParseFinite(text, &value) && (open ? value > low : value >= low) && value <= high;
            return ok ? std::string() : message;
          },
          "", ""};
}

// Three finite numbers X,Y,Z.
bool ParseTriple(const std::string& text, model::Vec3* v) {
  double parts[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = text.find(',', at);
    if ((i < 2) != (comma != std::string::npos)) return false;
    if (!ParseFinite(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), &parts[i]))
      return false;
    at = comma + 1;
  }
  *v = {parts[0], parts[1], parts[2]};
  return true;
}

// The light's direction: three finite numbers, not all zero. One so long
// that its length is beyond floating point is shortened, keeping its way.
bool LightDirection(const std::string& text, model::Vec3* direction) {
  model::Vec3 v;
  if (!ParseTriple(text, &v)) return false;
  const double longest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (!(longest > 0)) return false;
  *direction = v;
  if (!std::isfinite(Dot(v, v))) *direction = {v.x / longest, v.y / longest, v.z / longest};
  return true;
}

// The scene names its texel files after its own name, each on a line of its
// own: a name that cannot stand on such a line is refused.
bool MayName(const std::string& output) {
  if (output == io::kStandardOutput) {
    Say("-o -: the scene must go to a file, not to standard output: it names texel files beside it");
    return false;
  }
  const std::string stem = std::filesystem::path(output).stem().string();
  const bool control = std::any_of(stem.begin(), stem.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (control) {
    std::string shown;
    for (const char c : output) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? std::string(escaped) : std::string(1, c);
    }
    Say("-o " + shown +
        ": the name holds a line break or another control character, which the scene's \"Prefix:\" "
        "lines naming its texel files cannot carry");
    return false;
  }
  return true;
}

// The options checked and turned into the conversion's, or a message and
// false.
bool PlanImport(const ImportOptions& options, ImportPlan* plan) {
  if (options.model.empty()) {
    Say("no model file given (qf import --help)");
    return false;
  }
  model::ConvertOptions& convert = plan->convert;
  if (!options.light.empty() && !LightDirection(options.light, &convert.light.direction)) {
    Say("--light: must be a direction: three finite numbers, not all zero");
    return false;
  }
  if (!options.rotate.empty() && !ParseTriple(options.rotate, &convert.rotate)) {
    Say("--rotate: must be three finite numbers of degrees, X,Y,Z");
    return false;
  }
  if (std::error_code ec;
      !options.textureRoot.empty() && !std::filesystem::is_directory(options.textureRoot, ec)) {
    Say("--texture-root " + options.textureRoot + ": " +
        (ec                                             ? ec.message()
         : std::filesystem::exists(options.textureRoot) ? "is no folder"
                                                        : "No such file or directory"));
    return false;
  }
  const std::filesystem::path modelPath(options.model);
  plan->output =
      options.output.empty() ? modelPath.filename().replace_extension(".qfa").string() : options.output;
  if (!MayName(plan->output)) return false;
  const std::filesystem::path outputPath(plan->output);
  plan->folder = outputPath.parent_path();
  model::ParseUp(options.up, &convert.up);  // checked as it was given
  convert.flip = options.flip;
  convert.doubleSided = options.doubleSided;
  convert.fixWinding = options.fixWinding;
  convert.scale = options.scale;
  convert.dither = DitherOf(options.colors);
  if (std::string why; !ReadIndexColors(options.colors, &convert.colors, &why)) {
    Say(why);
    return false;
  }
  convert.textureSide = options.textureSide;
  convert.texelStem = outputPath.stem().string();
  if (options.ambient >= 0) convert.light.ambient = options.ambient;
  convert.light.enabled = !options.noLight;
  return true;
}

// The model read into the plain mesh, with its notes said.
bool ReadInput(const ImportOptions& options, model::Mesh* mesh, ModelReadReportQF* report) {
  ModelReadOptionsQF read;
  read.maxBytes = options.maxSize;
  read.progress = !options.quiet && isatty(STDERR_FILENO) != 0;
  read.textureRoot = options.textureRoot;
  read.messagePrefix = "qf import: " + options.model + ": ";
  std::string error;
  const bool ok = ReadModel(options.model, read, mesh, report, &error);
  for (const std::string& note : report->notes) Say(options.model + ": " + note);
  if (!ok) Say(options.model + ": " + error);
  return ok;
}

// "3 primitives: 1 point, 1 line, 1 face of no area": the reasons that
// dropped any.
std::string DropText(const model::DropCounts& drops) {
  std::string text = Count(drops.Total(), "primitive", "primitives") + ":";
  const auto add = [&](int64_t n, const char* one, const char* many) {
    if (n == 0) return;
    text += (text.back() == ':' ? " " : ", ") + Count(n, one, many);
  };
  add(drops.points, "point", "points");
  add(drops.lines, "line", "lines");
  add(drops.nonFinite, "face at an infinite or NaN position", "faces at an infinite or NaN position");
  add(drops.badIndices, "face naming a vertex the model lacks", "faces naming vertices the model lacks");
  add(drops.degenerate, "face of no area", "faces of no area");
  return text;
}

// Joined, cleaned and simplified to the budget; false when no face is left.
bool Prepare(const ImportOptions& options, model::Mesh& mesh, ImportCounts* counts) {
  model::JoinIdenticalVertices(mesh);
  model::CleanFaces(mesh, &counts->drops);
  if (options.maxTriangles > 0 && !mesh.faces.empty()) {
    counts->simplified = SimplifyMesh(mesh, options.maxTriangles);
    model::DropCounts after;
    model::CleanFaces(mesh, &after);  // collapses can leave slivers of no area
    counts->simplified += after.Total();
  }
  if (mesh.faces.empty()) {
    std::string message = options.model + ": nothing to draw: no faces";
    if (counts->drops.Total() > 0) message += " (dropped " + DropText(counts->drops) + ")";
    Say(message);
    return false;
  }
  return true;
}

// The scene's text streamed to its file, a mesh at a time, under a
// temporary name; the texel files made in memory.
bool ConvertToScene(const ImportOptions& options, const ImportPlan& plan, model::Mesh mesh,
                    io::OutputFile* sceneFile, model::Converted* scene) {
  if (!sceneFile->Open(plan.output)) {
    Say(plan.output + ": " + sceneFile->Error());
    return false;
  }
  model::ConvertOptions convert = plan.convert;
  convert.sink = [sceneFile](const std::string& text) { return sceneFile->Write(text.data(), text.size()); };
  std::string error;
  if (!model::Convert(std::move(mesh), convert, scene, &error)) {
    Say(sceneFile->Error().empty() ? options.model + ": " + error : plan.output + ": " + sceneFile->Error());
    return false;
  }
  return true;
}

// Every file is written in full under a temporary name before the first is
// renamed into place, the scene last: a failure leaves no scene naming
// missing texels and never a half-written file. Texel files lie beside the
// scene, named in it without a folder, so the scene is shown from its own
// folder. No output may replace a file the run read.
bool WriteFiles(const ImportOptions& options, const ImportPlan& plan, const ModelReadReportQF& report,
                const model::Converted& scene, io::OutputFile& sceneFile) {
  std::vector<std::string> inputs{options.model};
  inputs.insert(inputs.end(), report.inputs.begin(), report.inputs.end());
  std::vector<std::string> paths{plan.output};
  for (const model::TexelFile& file : scene.texelFiles) paths.push_back((plan.folder / file.name).string());
  if (!MayWrite(options.colors, inputs, paths)) return false;
  // The texel files and the scene go in place together, or none of them.
  io::CommitGroup group;
  std::vector<std::unique_ptr<io::OutputFile>> texelFiles;
  for (size_t i = 0; i < scene.texelFiles.size(); ++i) {
    auto file = std::make_unique<io::OutputFile>();
    const std::vector<uint8_t>& texels = scene.texelFiles[i].texels;
    if (!file->Open(paths[i + 1]) || !file->Write(texels.data(), texels.size())) {
      Say(paths[i + 1] + ": " + file->Error());
      return false;
    }
    texelFiles.push_back(std::move(file));
  }
  for (size_t i = 0; i < texelFiles.size(); ++i) {
    if (!texelFiles[i]->Commit()) {
      Say(paths[i + 1] + ": " + texelFiles[i]->Error());
      return false;
    }
  }
  if (!sceneFile.Commit()) {
    Say(plan.output + ": " + sceneFile.Error());
    return false;
  }
  std::string failed, error;
  if (!group.Commit(&failed, &error)) {
    Say(failed + ": " + error);
    return false;
  }
  return true;
}

void Summarise(const ImportOptions& options, const ImportPlan& plan, const model::Converted& scene,
               const ImportCounts& counts) {
  std::ostringstream s;
  s << options.model << " -> " << plan.output << ": " << Count(scene.meshes, "mesh", "meshes") << ", "
    << Count(scene.triangles, "triangle", "triangles");
  if (counts.drops.Total() > 0) s << "; dropped " << DropText(counts.drops);
  if (options.maxTriangles > 0) s << "; " << counts.simplified << " simplified away";
  if (scene.collapsed > 0) {
    s << "; " << Count(scene.collapsed, "face", "faces")
      << " thinner than a scene unit left out (at this scale less than a pixel across)";
  }
  if (options.fixWinding) s << "; " << Count(scene.reversed, "face", "faces") << " reversed";
  if (scene.texturesMapped > 0) {
    s << "; " << Count(scene.texturesMapped, "texture", "textures") << " in "
      << Count(static_cast<int64_t>(scene.texelFiles.size()), "texel file", "texel files");
    if (scene.texelFiles.size() > static_cast<size_t>(scene.texturesMapped))
      s << " (one for each shade of light on its faces)";
  } else if (scene.texturesBaked == 0) {
    s << "; no textures";
  }
  if (scene.texturesBaked > 0)
    s << "; " << Count(scene.texturesBaked, "texture", "textures")
      << " baked into colours past the texel budget";
  if (counts.texturesFound > 0)
    s << "; " << Count(counts.texturesFound, "texture path", "texture paths") << " mended (said above)";
  if (scene.clampedRepeats > 0) {
    s << "; "
      << (scene.clampedRepeats == 1
              ? "1 textured face spans more than one repeat of its texture: it shows the texture once, "
                "clamped"
              : std::to_string(scene.clampedRepeats) +
                    " textured faces span more than one repeat of their texture: each shows it once, clamped")
      << " at its edges";
  }
  s << "; " << Count(scene.colorsUsed, "colour", "colours") << "; " << scene.unitsPerModelUnit
    << " units per model unit";
  Say(s.str());
}

// Check, read, prepare, convert, write, summarise.
int RunImport(const ImportOptions& options) {
  if (options.listFormats) {
    std::string list = ModelExtensions();
    std::replace(list.begin(), list.end(), ';', '\n');
    std::cout << list << '\n';
    return 0;
  }
  ImportPlan plan;
  if (!PlanImport(options, &plan)) return 2;
  // The scene's own name is checked before the model is read, every name
  // against every input once all are known.
  if (!MayWrite(options.colors, {options.model}, {plan.output})) return 2;
  model::Mesh mesh;
  ModelReadReportQF report;
  if (!ReadInput(options, &mesh, &report)) return 2;
  ImportCounts counts;
  counts.drops = report.drops;
  counts.texturesFound = report.texturesFound;
  if (!Prepare(options, mesh, &counts)) return 2;
  io::OutputFile sceneFile;
  model::Converted scene;
  if (!ConvertToScene(options, plan, std::move(mesh), &sceneFile, &scene)) return 2;
  if (!WriteFiles(options, plan, report, scene, sceneFile)) return 2;
  if (!options.quiet) Summarise(options, plan, scene, counts);
  return 0;
}

}  // namespace

void AddImportCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto options = std::make_shared<ImportOptions>();
  CLI::App* app = qf.add_subcommand("import", "Make a scene file (and texel files) of a model file");
  app->add_option("MODEL", options->model, "Model file (qf import --list-formats lists what is read)");
  app->add_option("-o,--output", options->output,
                  "Scene file to write (default: the model's name, .qfa, here)");
  app->add_option("--up", options->up, "The model's up axis: x, y, z, -x, -y or -z")
      ->check(CLI::IsMember({"x", "y", "z", "-x", "-y", "-z"}))
      ->capture_default_str();
  app->add_option("--rotate", options->rotate,
                  "Turn the model X,Y,Z degrees about x, then y, then z (x right, y up, z to the viewer)");
  app->add_flag("--flip", options->flip, "Reverse every face (for a model that shows its inside)");
  app->add_flag("--double-sided", options->doubleSided, "Draw both sides of every face");
  app->add_flag("--fix-winding", options->fixWinding, "Orient faces consistently, each closed piece outward");
  app->add_option("--scale", options->scale, "Size against the fit to the default view")
      ->check(FiniteAtLeast(0, true, DBL_MAX, "must be a positive finite number"))
      ->capture_default_str();
  app->add_option("--light", options->light,
                  "Direction toward the light: X,Y,Z (x right, y up, z to the viewer; -1,2,3)");
  app->add_option("--ambient", options->ambient,
                  "Share of a face's colour kept when turned from the light (0.3)")
      ->check(FiniteAtLeast(0, false, 1, "must be a number from 0 to 1"));
  app->add_flag("--no-light", options->noLight, "Flat colours, no baked light");
  AddColorOptions(*app, options->colors);
  app->add_option("--texture-size", options->textureSide,
                  "Side of every texel file (default: from the image)")
      ->check(CLI::Range(model::kMinTextureSide, model::kMaxTextureSide));
  app->add_option(
      "--texture-root", options->textureRoot,
      "A folder whose files (textures, material libraries, buffers) the model may name, besides its "
      "own folder and below");
  app->add_option("--max-triangles", options->maxTriangles,
                  "Simplify to at most N triangles (before --double-sided doubles them)")
      ->check(FiniteAtLeast(1, false, 9e18, "must be a whole number of at least 1"));
  AddSizeOption(*app, "--max-size", options->maxSize,
                "Largest model file read, and most bytes of the files it names");
  // Outputs replace files of their names as every qf output does; --force,
  // which that once needed, is still taken.
  app->add_flag("--force", options->force)->group("");
  app->add_flag("--list-formats", options->listFormats, "List the model file extensions read");
  app->add_flag("-q,--quiet", options->quiet, "No summary");
  app->footer(
      "The scene has one lattice, \"Tazu\", the one the viewer turns, centred and scaled so that no\n"
      "coordinate wraps at any angle. Texel files are written beside the scene as NAME-N.raw and named\n"
      "without a folder: show the scene from its own folder. A model reads only files in its own folder\n"
      "and below (and --texture-root's); a texture not found as written is looked for with backslashes\n"
      "as folder separators, by the file name of an absolute path, and without regard to case.");
  commands.push_back({app, [options] { return RunImport(*options); }});
}
