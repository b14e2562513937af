// SPDX-License-Identifier: MIT
#include "quillfen/scene.h"

#include <utility>
#include <vector>

#include "io/input_file.h"
#include "library/demo_folder.h"
#include "library/scene_source.h"
#include "loader/load_messages.h"
#include "loader/texel_path.h"
#include "view/startup.h"

namespace quillfen {

// Makes scenes out of a file, a text or the demo's folder, and renders pictures of them. Open,
// FromText and OpenDemo all go through library::CheckedSource, which loads the text once before a
// Scene exists, so a failed load throws and leaves no half-made scene. A Scene holds a shared
// pointer to that constant source, and the accessors reach it through Live, which refuses a null
// one. Render builds a throwaway View for each picture.
Scene::Scene(std::shared_ptr<const Source> source) : source_(std::move(source)) {}
Scene::~Scene() = default;
Scene::Scene(const Scene&) = default;
Scene& Scene::operator=(const Scene&) = default;
Scene::Scene(Scene&&) noexcept = default;
Scene& Scene::operator=(Scene&&) noexcept = default;

Scene Scene::Open(const std::string& path, const Limits& limits) {
  // Read as the loader reads a scene file, within the same limit and with
  // the same words when it cannot be.
  io::InputFile file;
  std::vector<unsigned char> bytes;
  if (!file.Open(path.c_str(), limits.sceneBytes))
    throw Error(path, "cannot read the scene file: " + SceneOpenError(file));
  // Opening can succeed and the reading still fail, so each has its own message.
  if (!file.ReadAll(&bytes)) throw Error(path, "cannot read the scene file to its end: " + file.Error());
  return Scene(
      library::CheckedSource(path, std::string(bytes.begin(), bytes.end()), SceneFolder(path), limits));
}

Scene Scene::FromText(std::string text, const std::string& texelFolder, const std::string& name,
                      const Limits& limits) {
  return Scene(library::CheckedSource(name, std::move(text), texelFolder, limits));
}

std::string DemoFolder() {
  return library::DemoFolder();
}

Scene Scene::OpenDemo(const std::string& folder) {
  // A folder given is used as it stands: when the scene file is not in it, Open throws and
  // DemoFolder is not tried.
  const std::string found = folder.empty() ? DemoFolder() : folder;
  if (found.empty()) {
    throw Error("", std::string("the demo is nowhere to be found: no share/quillfen with ") +
                        startup::kSceneFile + " above the library, and $QUILLFEN_DATA_DIR names none");
  }
  Scene demo = Open(found + "/" + startup::kSceneFile);
  // A copy, because a scene's source is constant once shared: the demo's placement and background
  // are set here before it is wrapped. The text is shared with the first source, not duplicated.
  auto source = std::make_shared<Source>(demo.Live());
  source->defaults.placement = Placement::kDemo;
  source->defaults.background = found + "/" + startup::kBackgroundFile;
  return Scene(std::move(source));
}

const Scene::Source& Scene::Live() const {
  if (source_ == nullptr) throw Error("", "the scene was moved from");
  return *source_;
}

const std::string& Scene::Name() const {
  return Live().name;
}

const std::vector<Warning>& Scene::Warnings() const {
  return Live().warnings;
}

const Options& Scene::Defaults() const {
  return Live().defaults;
}

namespace {

// A fresh view (drawn as placed first, with options.redraw) after the
// options' turns, as `qf render` takes its picture.
View Shown(const Scene& scene, const Options& options) {
  View view(scene, options);
  view.Turn(options.turns);
  return view;
}

}  // namespace

Image Scene::Render(const Options& options, PixelFormat format) const {
  return Shown(*this, options).Picture(format);
}

void Scene::Render(const Options& options, const Pixels& target) const {
  Shown(*this, options).CopyTo(target);
}

}  // namespace quillfen
