// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

class SceneViewQF;

// Which pixels of the picture a view shows now are background: all but
// those where the last frame copied the scene - inside a lattice's
// rectangle, where the surface is not the transparent index. One byte a
// pixel of the picture (its width x height, row by row): 1 for background,
// 0 for the scene. A picture written with a transparent background makes
// these pixels transparent.
void BackgroundPixels(const SceneViewQF& view, std::vector<uint8_t>* mask);
