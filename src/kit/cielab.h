// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Colours in CIELAB (D65), where equal distances look about equally
// different: how a colour is matched to the nearest of a palette.
struct LabQF {
  double l = 0, a = 0, b = 0;
};

// sRGB components 0..1 (clamped) in CIELAB.
LabQF LabOfSrgb(double red, double green, double blue);
// Linear-light sRGB components 0..1 in CIELAB, for a caller that holds its
// colours linear.
LabQF LabOfLinear(double red, double green, double blue);
// A 32-bit pixel (0x..RRGGBB) in CIELAB.
LabQF LabOfPixel(uint32_t pixel);

inline double LabDistance2(const LabQF& x, const LabQF& y) {
  const double dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
  return dl * dl + da * da + db * db;
}
