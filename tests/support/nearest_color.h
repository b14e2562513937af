// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// The colour of a colour map nearest to colour (0x00RRGGBB, squared distance
// over the three channels), the first of equals: how a GIF with one palette
// shows a pixel whose colour it does not hold.
inline uint32_t Nearest(const std::vector<uint32_t>& map, uint32_t color) {
  const auto distance = [color](uint32_t other) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = static_cast<int>(color >> shift & 0xff) - static_cast<int>(other >> shift & 0xff);
      sum += d * d;
    }
    return sum;
  };
  uint32_t best = map.at(0);
  for (const uint32_t entry : map)
    if (distance(entry) < distance(best)) best = entry;
  return best;
}
