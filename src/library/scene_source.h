// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "loader/limits.h"
#include "quillfen/scene.h"
#include "view/view_settings.h"

// What every copy of a scene and every view of it share, never changed once
// made: the scene file's text, where its texel files are, the limits of its
// loads, the warnings of its first load and the options it is shown with.
struct quillfen::Scene::Source {
  std::string name;  // the path it was opened from, as messages call it
  std::shared_ptr<const std::string> text;
  std::string texelFolder;
  LoadLimitsQF limits;
  std::vector<Warning> warnings;
  Options defaults;
  // A folder the scene's texel files were written to (an imported model's),
  // removed when the last user of the scene goes; null for none.
  std::shared_ptr<const void> ownFolder;
};

namespace library {

// The scene's text read and checked: the load `qf check` runs, its
// warnings kept. Throws quillfen::Error with the programs' words when the
// scene cannot be read to its end.
std::shared_ptr<quillfen::Scene::Source> CheckedSource(std::string name, std::string text,
                                                       std::string texelFolder,
                                                       const quillfen::Limits& limits);

// The limits as the loader takes them.
LoadLimitsQF LoaderLimits(const quillfen::Limits& limits);

}  // namespace library
