// SPDX-License-Identifier: MIT
#include "model/axes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace model {

// Takes points from a model's axes to the renderer's in steps: the up axis goes to y, an optional
// turn follows in that y-up frame, and a half turn about x comes last. MapAxes runs these steps
// over a whole mesh, in place. ParseUp yields the Up value that selects the first step, and leaves
// *up unwritten for an unknown name.
bool ParseUp(const std::string& name, Up* up) {
  static const struct {
    const char* name;
    Up up;
  } kAxes[] = {{"y", Up::kY},       {"z", Up::kZ},       {"x", Up::kX},
               {"-x", Up::kMinusX}, {"-y", Up::kMinusY}, {"-z", Up::kMinusZ}};
  const auto* axis =
      std::find_if(std::begin(kAxes), std::end(kAxes), [&](const auto& a) { return name == a.name; });
  if (axis == std::end(kAxes)) return false;
  *up = axis->up;
  return true;
}

namespace {

Vec3 ToYUp(Vec3 p, Up up) {
  switch (up) {
    case Up::kY:
      return p;
    case Up::kZ:
      return Vec3{p.x, p.z, -p.y};
    case Up::kMinusZ:
      return Vec3{p.x, -p.z, p.y};
    case Up::kX:
      return Vec3{-p.y, p.x, p.z};
    case Up::kMinusX:
      return Vec3{p.y, -p.x, p.z};
    case Up::kMinusY:
      return Vec3{-p.x, -p.y, p.z};
  }
  return p;
}

// The cosine and sine of an angle in degrees, exact at quarter turns.
void CosSin(double degrees, double* c, double* s) {
  const double turns = std::fmod(degrees, 360.0);
  const double quarters = turns / 90;
  if (quarters == std::floor(quarters)) {
    // The remainder keeps the sign of the angle, so -90 gives quarters of -1, and (-1 % 4 + 4) % 4
    // = 3 picks cosine 0 and sine -1.
    const int q = (static_cast<int>(quarters) % 4 + 4) % 4;
    const double cosines[4] = {1, 0, -1, 0};
    const double sines[4] = {0, 1, 0, -1};
    *c = cosines[q];
    *s = sines[q];
    return;
  }
  const double radians = turns * std::numbers::pi / 180;
  *c = std::cos(radians);
  *s = std::sin(radians);
}

}  // namespace

Vec3 ToRendererAxes(Vec3 p, Up up) {
  p = ToYUp(p, up);
  return Vec3{p.x, -p.y, -p.z};
}

Vec3 Turned(Vec3 p, Vec3 degrees) {
  double c = 0, s = 0;
  CosSin(degrees.x, &c, &s);
  p = Vec3{p.x, c * p.y - s * p.z, s * p.y + c * p.z};
  // This turn works on the result of the one about x, so the order matters: with 90 about x, (0,
  // 1, 0) has already become (0, 0, 1) here.
  CosSin(degrees.y, &c, &s);
  p = Vec3{c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
  CosSin(degrees.z, &c, &s);
  return Vec3{c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

void MapAxes(Mesh& mesh, Up up, Vec3 degrees) {
  const bool turned = degrees.x != 0 || degrees.y != 0 || degrees.z != 0;
  for (Vec3& p : mesh.positions) {
    // The turn is meant for the y-up frame, so the up axis is mapped first; passing kY afterwards
    // keeps ToRendererAxes from mapping it a second time.
    if (turned)
      p = ToRendererAxes(Turned(ToYUp(p, up), degrees), Up::kY);
    else
      p = ToRendererAxes(p, up);
  }
}

Vec3 FromViewerFrame(Vec3 direction) {
  return ToRendererAxes(direction, Up::kY);
}

}  // namespace model
