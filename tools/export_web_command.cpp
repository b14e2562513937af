// SPDX-License-Identifier: MIT
// qf export-web: a scene published as a folder that any static web server
// can serve: the page (index.html, quillfen.js and the module qf_web.js with
// qf_web.wasm, as scripts/web builds them), the scene file, the texel files
// it names and the background. The page opens the scene on loading as
// `quillfen SCENE` shows it: fitted to the view, "Tazu" turning or every
// lattice when it has none.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/demo_files.h"
#include "app/limit_options.h"
#include "command.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "loader/file.h"
#include "loader/limits.h"
#include "platform/translation/translation_utils.h"
#include "scene_tools.h"

namespace {

namespace fs = std::filesystem;

// The largest file the export copies: the scene, a texel file, the
// background or a file of the page.
constexpr int64_t kMaxFileBytes = int64_t{64} << 20;

// The page's own files, copied as they are but for index.html, which learns
// the scene's and the background's names.
constexpr const char* kPageFiles[] = {"quillfen.js", "qf_web.js", "qf_web.wasm"};
constexpr const char* kIndex = "index.html";
// index.html's body tag, whose attributes name what the page opens.
constexpr const char* kBodyTag = "<body data-scene=";

struct ExportOptions {
  std::string scene;
  std::string out;
  CLI::Option* outOption = nullptr;
  std::string background;
  bool noFit = false;
  // Empty: the page installed with qf (app/demo_files.h).
  std::string site;
  LoadLimitsQF limits;
};

// A name that stays inside the folder it is relative to: not absolute, no
// "..", not empty.
bool StaysInside(const std::string& name) {
  const fs::path path(name);
  if (name.empty() || path.is_absolute()) return false;
  return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// A value for a double-quoted HTML attribute.
std::string AttributeText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// One file of the folder: where it comes from, where it goes, and what a
// message calls it.
struct Copy {
  std::string from;
  std::string name;  // relative to the output folder
  std::string what;
  std::vector<unsigned char> bytes;
  int64_t maxBytes = kMaxFileBytes;
};

int Fail(const std::string& file, const std::string& why) {
  std::cerr << "qf export-web: " << file << (why.empty() ? "" : ": " + why) << '\n';
  return 2;
}

// The first symbolic link on the way from the output folder to one of its
// files, the file itself included, as "PATH: is a symbolic link; ...";
// empty when there is none.
std::string LinkOnTheWay(const std::string& out, const std::string& name) {
  fs::path at(out);
  for (const fs::path& part : fs::path(name)) {
    at /= part;
    std::error_code code;
    if (fs::is_symlink(fs::symlink_status(at, code))) {
      return at.string() + ": is a symbolic link; qf export-web writes nothing through a link";
    }
  }
  return "";
}

// Why the background image would not show: it is decoded as qf render and
// the viewer decode it, within the same limits. Empty when it shows.
std::string BackgroundError(const std::vector<unsigned char>& bytes, int64_t maxPixels) {
  std::string error;
  try {
    const std::unique_ptr<BBitmap> image(DecodeImage(bytes.data(), bytes.size(), maxPixels, &error));
    if (image != nullptr) return "";
  } catch (const std::bad_alloc&) {
    error = "out of memory while decoding it";
  }
  return error;
}

int RunExport(const ExportOptions& options) {
  if (options.out.empty()) {
    std::cerr << "qf export-web: " << options.outOption->get_name() << ": the path is empty\n";
    return 2;
  }
  // The scene, loaded as the viewer would load it in its folder, tells which
  // texel files it reads.
  FileQF scene;
  scene.limits = options.limits;
  if (!LoadSceneFile(scene, options.scene.c_str())) return Fail(options.scene, SceneLoadError(scene));
  std::string error;
  const fs::path sceneFolder = fs::path(options.scene).parent_path();
  const std::string sceneName = fs::path(options.scene).filename().string();

  std::vector<Copy> copies;
  copies.push_back({options.scene, sceneName, "the scene file", {}});
  // The texel files the scene reads, and those it names that cannot be
  // opened: the page fetches both beside the scene.
  for (const TexelFileQF& texel : scene.texelFiles.List()) {
    if (!texel.opened) continue;
    if (!StaysInside(texel.name)) {
      return Fail(options.scene + ':' + std::to_string(texel.line),
                  "the texel file \"" + texel.name +
                      "\" is outside the scene's folder; a page cannot fetch it beside the scene");
    }
    copies.push_back({(sceneFolder / texel.name).string(), texel.name, "a texel file", {}});
  }
  for (const TexelFileQF& texel : scene.texelFiles.List()) {
    if (texel.opened || texel.error.empty()) continue;
    std::cerr << "qf export-web: " << options.scene << ':' << texel.line
              << ": warning: cannot open the texel file \"" << texel.name << "\"; the page will say so\n";
  }

  // The background, when one is named; the page shows the plain colour
  // otherwise, as the viewer does for a scene of one's own.
  std::string backgroundName;
  size_t backgroundAt = 0;
  if (!options.background.empty()) {
    backgroundName = fs::path(options.background).filename().string();
    backgroundAt = copies.size();
    copies.push_back(
        {options.background, backgroundName, "the background image", {}, options.limits.backgroundBytes});
  }

  // The page installed beside the program, unless --site names one.
  const std::string siteFolder = options.site.empty() ? PageFolder() : options.site;
  if (siteFolder.empty()) {
    std::cerr << "qf export-web: cannot find the page: it is neither in " << DataFolderFromProgram()
              << " from qf's folder nor in $QUILLFEN_DATA_DIR; --site names its folder\n";
    return 2;
  }
  const fs::path site(siteFolder);
  for (const char* name : kPageFiles)
    copies.push_back({(site / name).string(), name, "a file of the page", {}});
  Copy index{(site / kIndex).string(), kIndex, "the page", {}};

  io::RunFiles files;
  for (const Copy& copy : copies) files.AddInput(copy.from, copy.what);
  files.AddInput(index.from, index.what);
  // Two files written to one name are told apart by what they copy.
  for (const Copy& copy : copies)
    files.AddOutput((fs::path(options.out) / copy.name).string(),
                    "the copy of " + copy.what + " " + copy.from);
  files.AddOutput((fs::path(options.out) / kIndex).string(), "the page made from " + index.from);
  const std::string clash = files.Clash();
  if (!clash.empty()) {
    std::cerr << "qf export-web: " << clash << '\n';
    return 2;
  }

  // Everything is read before anything is written.
  copies.push_back(std::move(index));
  for (Copy& copy : copies) {
    if (!io::ReadWholeFile(copy.from.c_str(), copy.maxBytes, &copy.bytes, &error)) {
      const bool page = copy.what == std::string("a file of the page") || copy.name == kIndex;
      return Fail(copy.from, "cannot read " + copy.what + ": " + error +
                                 (page ? " (scripts/web builds the page; --site names its folder)" : ""));
    }
  }
  if (!options.background.empty()) {
    const std::string why = BackgroundError(copies[backgroundAt].bytes, options.limits.backgroundPixels);
    if (!why.empty()) return Fail(options.background, why);
  }
  Copy& page = copies.back();
  std::string html(page.bytes.begin(), page.bytes.end());
  const size_t tag = html.find(kBodyTag);
  const size_t close = tag == std::string::npos ? tag : html.find('>', tag);
  if (close == std::string::npos) {
    return Fail(page.from, std::string("has no ") + kBodyTag + "...> tag to name the scene in");
  }
  html.replace(tag, close + 1 - tag,
               "<body data-scene=\"" + AttributeText(sceneName) + "\" data-background=\"" +
                   AttributeText(backgroundName) + "\" data-fit=\"" + (options.noFit ? "0" : "1") + "\">");
  page.bytes.assign(html.begin(), html.end());

  // No file is written through a link: every folder on the way and the
  // file itself must be what it says, inside the output folder.
  std::error_code code;
  fs::create_directories(options.out, code);
  if (code) return Fail(options.out, "cannot make the folder: " + code.message());
  for (const Copy& copy : copies) {
    const fs::path target = fs::path(options.out) / copy.name;
    if (const std::string why = LinkOnTheWay(options.out, copy.name); !why.empty()) return Fail(why, "");
    fs::create_directories(target.parent_path(), code);
    if (code) return Fail(target.parent_path().string(), "cannot make the folder: " + code.message());
  }
  // The site is put in place whole or not at all.
  io::CommitGroup group;
  for (const Copy& copy : copies) {
    const fs::path target = fs::path(options.out) / copy.name;
    if (!io::WriteFile(target.string(), copy.bytes.data(), copy.bytes.size(), &error)) {
      return Fail(target.string(), "cannot write: " + error);
    }
  }
  std::string failed;
  if (!group.Commit(&failed, &error)) return Fail(failed, "cannot put it in place: " + error);
  return 0;
}

}  // namespace

void AddExportWebCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto options = std::make_shared<ExportOptions>();
  CLI::App* app = qf.add_subcommand(
      "export-web", "Write a scene with the page that shows it, as a folder for any static web server");
  app->add_option("scene", options->scene, "Scene file; its texel files are found in its folder")->required();
  options->outOption = app->add_option("-o,--output,--out", options->out,
                                       "Folder to write (made when missing; files in it are replaced)")
                           ->required();
  app->add_option("--background", options->background,
                  "A JPEG or PNG the page shows under the scene (default: the plain colour)");
  app->add_flag(
      "--no-fit", options->noFit,
      "Keep the start-up placement, \"Tazu\" alone turning, instead of fitting the scene to the view");
  app->add_option("--site", options->site,
                  std::string("Folder of the built page (default: the one installed with qf, ") +
                      DataFolderFromProgram() + " from qf's folder; scripts/web puts it in build/web)");
  AddLimitOptions(*app, options->limits);
  app->footer(
      "Writes index.html, quillfen.js, qf_web.js, qf_web.wasm, the scene file, the texel files it names\n"
      "(at the same names, relative to the scene) and the background. The page shows the scene as\n"
      "`quillfen SCENE` does: fitted to the view, \"Tazu\" turning, or every lattice when it has none.\n"
      "Each file is replaced whole or not at all; files of at most 64 MiB. The background must be a\n"
      "JPEG or PNG that decodes as qf render reads it, within the limits below. Serve the folder\n"
      "(scripts/serve-web DIR) and open its index.html.\n" +
      LimitsHelpText() + "Exit status: 0 written, 2 a file cannot be read, decoded or written.");
  commands.push_back({app, [options] { return RunExport(*options); }});
}
