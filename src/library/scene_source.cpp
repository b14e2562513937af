// SPDX-License-Identifier: MIT
#include "library/scene_source.h"

#include <new>
#include <utility>

#include "loader/file.h"
#include "loader/scene_check.h"
#include "loader/scene_path.h"

namespace library {

// Turns a scene's text into the source that its copies and views share. CheckedSource stores name,
// text, folder and limits, then runs one full load with a listener that collects each message as a
// Warning. The scene made by that load is discarded; the text stays for later loads. LoaderLimits
// copies the limits field by field into the loader's type.
LoadLimitsQF LoaderLimits(const quillfen::Limits& limits) {
  LoadLimitsQF loader;
  loader.sceneBytes = limits.sceneBytes;
  loader.textureSide = limits.textureSide;
  loader.texelBudget = limits.texelBudget;
  loader.recordBytes = limits.recordBytes;
  loader.backgroundBytes = limits.backgroundBytes;
  loader.backgroundPixels = limits.backgroundPixels;
  return loader;
}

std::shared_ptr<quillfen::Scene::Source> CheckedSource(std::string name, std::string text,
                                                       std::string texelFolder,
                                                       const quillfen::Limits& limits) {
  auto source = std::make_shared<quillfen::Scene::Source>();
  source->name = std::move(name);
  source->text = std::make_shared<const std::string>(std::move(text));
  source->texelFolder = std::move(texelFolder);
  source->limits = LoaderLimits(limits);
  std::string why;
  {
    // The load `qf check` runs; the scene it makes goes with it.
    FileQF scene;
    scene.limits = source->limits;
    std::vector<quillfen::Warning>& warnings = source->warnings;
    const std::string& file = source->name;
    // Holds references into *source, which outlives this block; the name argument has already been
    // moved from.
    SceneCheckQF check([&warnings, &file](int64_t line, const std::string& message) {
      warnings.push_back({file, line, message});
    });
    scene.listener = &check;
    try {
      if (LoadSceneText(scene, *source->text, source->texelFolder)) {
        check.Finish(scene);
      } else {
        why = (scene.loadStatus == FileQF::kCannotOpen ? "cannot read the scene file: "
                                                       : "cannot read the scene file to its end: ") +
              scene.loadError;
      }
    } catch (const std::bad_alloc&) {
      why = "out of memory while loading the scene";
    }
    // check was declared after scene and is destroyed before it, so the scene must not keep
    // pointing at it.
    scene.listener = nullptr;
  }
  // Thrown after the block, so the scene's memory is already released; an empty why means the load
  // succeeded.
  if (!why.empty()) throw quillfen::Error(source->name, why);
  return source;
}

}  // namespace library
