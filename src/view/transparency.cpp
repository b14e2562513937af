// SPDX-License-Identifier: MIT
#include "view/transparency.h"

#include <algorithm>

#include "kit/color_map.h"
#include "view/scene_view.h"

// The mask starts as all background and is cleared only where a lattice's rectangle holds a drawn
// surface pixel, so overlapping rectangles can only add to the scene.
void BackgroundPixels(const SceneViewQF& view, std::vector<uint8_t>* mask) {
  const ViewSettingsQF& settings = view.Settings();
  const auto width = static_cast<size_t>(settings.width);
  mask->assign(width * static_cast<size_t>(settings.height), 1);
  const BBitmap& surface = view.Composer().Surface();
  const auto* bits = static_cast<const uint8_t*>(surface.Bits());
  const int32_t lastColumn = surface.PixelWidth() - 1;
  const int32_t lastRow = surface.PixelHeight() - 1;
  for (const Frame<LatticeQF>* node = view.Composer().Renderer().lattices; node != nullptr;
       node = node->Next()) {
    const LatticeQF& l = *node->item;
    // Rectangles may reach past the surface, so they are cut to it; one wholly outside leaves an
    // empty range and clears nothing.
    const int32_t left = std::max<int32_t>(l.left, 0);
    const int32_t right = std::min<int32_t>(l.right, lastColumn);
    for (int32_t y = std::max<int32_t>(l.top, 0); y <= std::min<int32_t>(l.bottom, lastRow); ++y) {
      const uint8_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(surface.BytesPerRow());
      // Mask rows are the picture's width apart, surface rows BytesPerRow(), so each needs its own
      // offset.
      uint8_t* out = mask->data() + static_cast<size_t>(y) * width;
      for (int32_t x = left; x <= right; ++x) {
        if (row[x] != B_TRANSPARENT_MAGIC_CMAP8) out[x] = 0;
      }
    }
  }
}
