// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "kit/bitmap.h"
#include "library/scene_source.h"
#include "quillfen/options.h"
#include "view/view_settings.h"

namespace library {

// The view's settings for the options, as `qf render` makes them of its
// options: the scene's text and texel folder, the placement and the turn,
// the size, the camera and the palette. Throws quillfen::Error naming the
// option that is out of range or the palette that cannot be read.
ViewSettingsQF MakeViewSettings(const quillfen::Scene::Source& scene, const quillfen::Options& options);

// The background image the options name, decoded within the scene's
// limits; null for the plain colour. Throws quillfen::Error when it cannot
// be read or decoded (the programs go on with the plain colour; a caller
// that asked for an image is told).
std::unique_ptr<BBitmap> ReadBackground(const quillfen::Scene::Source& scene,
                                        const quillfen::Options& options);

}  // namespace library
