// SPDX-License-Identifier: MIT
#include "model/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "geometry/near_clip.h"

namespace model {

namespace {

// A whole degree's sine and cosine in 8.8, built as every transform node
// builds its tables: the angle in single precision, the sine rounded to
// single precision, truncated toward zero.
int32_t TableSine(int degrees) {
  const auto a = static_cast<float>(degrees * 0.017453292);
  return static_cast<int32_t>(static_cast<float>(std::sin(static_cast<double>(a))) * 256);
}
int32_t TableCosine(int degrees) {
  const auto a = static_cast<float>(degrees * 0.017453292);
  return static_cast<int32_t>(static_cast<float>(std::cos(static_cast<double>(a))) * 256);
}

int32_t Shift8(int32_t v) {
  return v >> 8;
}  // arithmetic, as the matrices shift

constexpr double kRoundingReach = 0.87;  // sqrt(3) / 2

// A sphere whose centre lies this share of its radius from the middle of
// the model's height, or nearer, already stands centred in the picture
// (within a pixel or two of the fit) and is kept as it is.
constexpr double kCentredInHeight = 0.01;

}  // namespace

void BoundingSphere(const std::vector<Vec3>& points, Vec3* centre, double* radius) {
  *centre = Vec3{};
  *radius = 0;
  if (points.empty()) return;
  const auto farthest = [&](Vec3 from) {
    Vec3 best = from;
    double bestDistance = -1;
    for (const Vec3& p : points) {
      const double d = Dot(p - from, p - from);
      if (d > bestDistance) {
        bestDistance = d;
        best = p;
      }
    }
    return best;
  };
  const Vec3 a = farthest(points[0]);
  const Vec3 b = farthest(a);
  Vec3 c = (a + b) * 0.5;
  double r = std::sqrt(Dot(b - c, b - c));
  for (const Vec3& p : points) {
    const double d = std::sqrt(Dot(p - c, p - c));
    if (d > r) {
      // Grow the sphere just enough to take in p, keeping the far side.
      const double grown = (r + d) / 2;
      c = c + (p - c) * ((grown - r) / d);
      r = grown;
    }
  }
  *centre = c;
  *radius = r;
}

void CentreInHeight(const std::vector<Vec3>& points, Vec3* centre, double* radius) {
  if (points.empty()) return;
  const auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                               [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
  const double middle = (low->y + high->y) / 2;
  if (std::abs(middle - centre->y) <= kCentredInHeight * *radius) return;
  centre->y = middle;
  double farthest = 0;
  for (const Vec3& p : points) farthest = std::max(farthest, Dot(p - *centre, p - *centre));
  *radius = std::sqrt(farthest);
}

std::array<int16_t, 3> LatticeOriginFor(int depth, std::array<int32_t, 3>* lands) {
  // The registry's turn is passed negated, so its angle is 360 - 20; its
  // move likewise puts its origin at -60. The lattice's origin is turned by
  // the registry's matrix (row vector times matrix, shifted by 8) and added.
  const int angle = 360 - kStartTurnX;
  const int32_t s = TableSine(angle);
  const int32_t c = TableCosine(angle);
  std::array<int16_t, 3> best{};
  int32_t bestError = INT32_MAX;
  for (int y = -400; y <= 400; ++y) {
    for (int z = 0; z <= 600; ++z) {
      const int32_t cy = Shift8(y * c - z * s);
      const int32_t cz = Shift8(y * s + z * c);
      const int32_t error = std::abs(cy) + std::abs(cz - depth);
      if (error < bestError) {
        bestError = error;
        best = {static_cast<int16_t>(kStartShiftX), static_cast<int16_t>(y), static_cast<int16_t>(z)};
        *lands = {0, cy, cz};
      }
    }
  }
  return best;
}

double MaxReach(const std::array<int32_t, 3>& cameraOrigin) {
  const std::array<int32_t, 3>& o = cameraOrigin;
  const double side = kMaxCameraXY - std::max(std::abs(o[0]), std::abs(o[1]));
  const double near = o[2] - geometry::kNearPlane;
  const double far = kMaxCameraZ - o[2];
  return (std::min({side, near, far}) - kTurnSlack) / kTurnGrowth;
}

bool Place(const Mesh& mesh, double scale, Placement* placement, std::string* error) {
  Placement& p = *placement;
  // A vertex at an infinite or NaN position is named by no face (the
  // cleaning drops those faces) and is left out of the placing.
  const auto finite = [](const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  std::vector<Vec3> points;
  const bool allFinite = std::all_of(mesh.positions.begin(), mesh.positions.end(), finite);
  if (!allFinite)
    std::copy_if(mesh.positions.begin(), mesh.positions.end(), std::back_inserter(points), finite);
  const std::vector<Vec3>& placed = allFinite ? mesh.positions : points;
  BoundingSphere(placed, &p.centre, &p.radius);
  CentreInHeight(placed, &p.centre, &p.radius);
  if (!std::isfinite(p.radius) || !std::isfinite(p.centre.x) || !std::isfinite(p.centre.y) ||
      !std::isfinite(p.centre.z)) {
    *error = "cannot be placed: its extent is beyond floating point";
    return false;
  }
  if (p.radius <= 0) {
    *error = "cannot be placed: all its points lie in one place";
    return false;
  }
  p.latticeOrigin = LatticeOriginFor(kFitDepth, &p.cameraOrigin);
  const double limit = MaxReach(p.cameraOrigin);
  // Rounding to whole units moves a vertex by at most half a unit's diagonal.
  const double wanted = kFitRadius * scale;
  if (wanted + kRoundingReach > limit) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "cannot be placed without wrap: at --scale %g it reaches %.0f units from its centre, "
                  "past the %.0f that keep every coordinate within 16 bits at every angle of the turn; "
                  "the largest --scale is %.3f",
                  scale, wanted, limit, std::floor((limit - kRoundingReach) / kFitRadius * 1000) / 1000);
    *error = text;
    return false;
  }
  // One scene unit is a camera unit (kMeshScale times the lattice's 2).
  p.unitsPerModelUnit = wanted / p.radius;
  p.positions.resize(mesh.positions.size());
  double reach = 0;
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    if (!finite(mesh.positions[i])) {
      p.positions[i] = {0, 0, 0};
      continue;
    }
    const Vec3 q = (mesh.positions[i] - p.centre) * p.unitsPerModelUnit;
    const std::array<int16_t, 3> r = {static_cast<int16_t>(std::lround(q.x)),
                                      static_cast<int16_t>(std::lround(q.y)),
                                      static_cast<int16_t>(std::lround(q.z))};
    p.positions[i] = r;
    const double x = r[0], y = r[1], z = r[2];
    reach = std::max(reach, std::sqrt(x * x + y * y + z * z));
  }
  p.reach = reach;
  p.collapsed = 0;
  for (const Face& face : mesh.faces) {
    const auto& a = p.positions[face.corners[0]];
    const auto& b = p.positions[face.corners[1]];
    const auto& c = p.positions[face.corners[2]];
    const int64_t ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const int64_t vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    if (uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0) ++p.collapsed;
  }
  return true;
}

}  // namespace model
