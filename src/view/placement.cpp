// SPDX-License-Identifier: MIT
#include "view/placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>

#include "geometry/projection.h"
#include "scene/lattice_name.h"
#include "view/startup.h"

namespace placement {

namespace {

// The transform chain in double precision, built from each node's own
// tables, so that bounds are found whatever the scene's coordinates: the
// 16-bit pipeline would wrap where the real one might.
using Matrix = std::array<std::array<double, 4>, 4>;

Matrix Identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
  return m;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// RY x RX x RZ x S, as a node's Morph builds it.
Matrix Own(const MorphQF& node) {
  const double sy = node.sine[node.angleY] / 256.0, cy = node.cosine[node.angleY] / 256.0;
  const double sx = node.sine[node.angleX] / 256.0, cx = node.cosine[node.angleX] / 256.0;
  const double sz = node.sine[node.angleZ] / 256.0, cz = node.cosine[node.angleZ] / 256.0;
  Matrix ry = Identity(), rx = Identity(), rz = Identity(), s = Identity();
  ry[0][0] = cy, ry[0][2] = -sy, ry[2][0] = sy, ry[2][2] = cy;
  rx[1][1] = cx, rx[1][2] = sx, rx[2][1] = -sx, rx[2][2] = cx;
  rz[0][0] = cz, rz[0][1] = sz, rz[1][0] = -sz, rz[1][1] = cz;
  s[0][0] = node.scaleX, s[1][1] = node.scaleY, s[2][2] = node.scaleZ;
  return Multiply(Multiply(Multiply(ry, rx), rz), s);
}

struct Point {
  double x = 0, y = 0, z = 0;
};

Point Through(const Matrix& m, double x, double y, double z) {
  return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
          x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
          x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
}

double Distance(const Point& a, const Point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A node's matrix and its origin's world position, as Morph chains them.
struct Placed {
  Matrix matrix;
  Point world;
};

class Chain {
 public:
  explicit Chain(const DataQF& scene) : scene_(scene) {}

  const Placed& Of(const MorphQF* node, int depth = 0) {
    const auto found = placed_.find(node);
    if (found != placed_.end()) return found->second;
    Placed p;
    const Matrix own = Own(*node);
    const VertexQF& o = *node->origin;
    // A root keeps the world position it was given; an owner chain that
    // runs in a circle is cut where it closes.
    if (node->owner == nullptr || depth > 64) {
      p.matrix = own;
      p.world = {static_cast<double>(o.wx), static_cast<double>(o.wy), static_cast<double>(o.wz)};
    } else {
      const Placed owner = Of(node->owner, depth + 1);
      const Point t = Through(owner.matrix, o.mx, o.my, o.mz);
      p.world = {t.x + owner.world.x, t.y + owner.world.y, t.z + owner.world.z};
      p.matrix = Multiply(owner.matrix, own);
    }
    return placed_[node] = p;
  }

  const DataQF& Scene() const { return scene_; }

 private:
  const DataQF& scene_;
  std::map<const MorphQF*, Placed> placed_;
};

// The largest ratio of a node's scales, for a lattice whose scales differ:
// turning it then stretches distances from its origin by at most that much.
double Stretch(const MorphQF& node) {
  const double low = std::min({std::fabs(node.scaleX), std::fabs(node.scaleY), std::fabs(node.scaleZ)});
  const double high = std::max({std::fabs(node.scaleX), std::fabs(node.scaleY), std::fabs(node.scaleZ)});
  return low > 0 ? high / low : 1.0;
}

double LargestScale(const MorphQF& node) {
  return std::max({std::fabs(node.scaleX), std::fabs(node.scaleY), std::fabs(node.scaleZ)});
}

double Length(const Point& p) {
  return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

bool Plain(const MorphQF& node) {
  return node.angleX == 0 && node.angleY == 0 && node.angleZ == 0 && node.scaleX == 1.0f &&
         node.scaleY == 1.0f && node.scaleZ == 1.0f;
}

// How far a turning lattice's vertices can stand from its origin at any
// angle of the turn, given how far they stand now. With equal scales a turn
// keeps every distance. Otherwise: the lattice's own matrix is R S, the turn
// and then the scales, and a mesh hung straight off it places the vertex v
// of a mesh with origin o at o A R S + v A R S M from the lattice's origin
// (A the chain above the lattice, M the mesh's own matrix), which at any R
// is at most (|o A| + |v A| m) s, s and m the largest scales of the lattice
// and of the mesh; |(o + v) A| s when the mesh has no turn or scale of its
// own. Scales of 0 lose what the distance now would tell: this bound does
// not need it. Meshes hung off meshes fall back on the ratio of the scales.
double SweepRadius(Chain& chain, const LatticeQF& lattice, double now) {
  const double high = LargestScale(lattice);
  const double low =
      std::min({std::fabs(lattice.scaleX), std::fabs(lattice.scaleY), std::fabs(lattice.scaleZ)});
  if (low == high || lattice.owner == nullptr) return now;
  const Matrix above = chain.Of(lattice.owner).matrix;
  double radius = 0;
  for (Frame<MeshQF>* node = lattice.meshes; node != nullptr; node = node->Next()) {
    const MeshQF& mesh = *node->item;
    if (mesh.owner != &lattice) return now * Stretch(lattice);
    const Point o = Through(above, mesh.origin->mx, mesh.origin->my, mesh.origin->mz);
    for (Applicant<VertexQF>* v = mesh.vertices; v != nullptr; v = v->Next()) {
      const Point at = Through(above, v->item->mx, v->item->my, v->item->mz);
      const double r = Plain(mesh) ? Length({o.x + at.x, o.y + at.y, o.z + at.z})
                                   : Length(o) + Length(at) * LargestScale(mesh);
      radius = std::max(radius, r * high);
    }
  }
  return radius;
}

// Calls f(position) for every vertex of the lattice in camera space.
template <class F>
void ForEachVertex(Chain& chain, const LatticeQF& lattice, F f) {
  for (Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next()) {
    const Placed& placed = chain.Of(mesh->item);
    for (Applicant<VertexQF>* v = mesh->item->vertices; v != nullptr; v = v->Next()) {
      const Point t = Through(placed.matrix, v->item->mx, v->item->my, v->item->mz);
      f(Point{placed.world.x + t.x, placed.world.y + t.y, placed.world.z + t.z});
    }
  }
}

// Every position the loader gave the scene, multiplied by factor.
Coord Scaled(Coord value, double factor) {
  return static_cast<Coord>(std::clamp(std::lround(value * factor), -32767L, 32767L));
}

void ScaleOrigin(VertexQF* o, double factor, bool root) {
  o->x = Scaled(o->x, factor), o->y = Scaled(o->y, factor), o->z = Scaled(o->z, factor);
  o->mx = Scaled(o->mx, factor), o->my = Scaled(o->my, factor), o->mz = Scaled(o->mz, factor);
  if (root) o->wx = Scaled(o->wx, factor), o->wy = Scaled(o->wy, factor), o->wz = Scaled(o->wz, factor);
}

void ScalePositions(DataQF& scene, double factor) {
  ScaleOrigin(scene.origin, factor, true);
  for (Frame<LatticeQF>* lattice = scene.lattices; lattice != nullptr; lattice = lattice->Next()) {
    ScaleOrigin(lattice->item->origin, factor, lattice->item->owner == nullptr);
    for (Frame<MeshQF>* mesh = lattice->item->meshes; mesh != nullptr; mesh = mesh->Next()) {
      ScaleOrigin(mesh->item->origin, factor, mesh->item->owner == nullptr);
      for (Applicant<VertexQF>* v = mesh->item->vertices; v != nullptr; v = v->Next()) {
        VertexQF& p = *v->item;
        p.x = p.mx = p.wx = Scaled(p.mx, factor);
        p.y = p.my = p.wy = Scaled(p.my, factor);
        p.z = p.mz = p.wz = Scaled(p.mz, factor);
      }
    }
  }
}

// The largest magnitude of any model position: how far positions can grow.
double LargestPosition(const DataQF& scene) {
  double largest = 0;
  const auto take = [&largest](const VertexQF& p) {
    largest = std::max({largest, static_cast<double>(std::abs(p.mx)), static_cast<double>(std::abs(p.my)),
                        static_cast<double>(std::abs(p.mz))});
  };
  take(*scene.origin);
  for (Frame<LatticeQF>* lattice = scene.lattices; lattice != nullptr; lattice = lattice->Next()) {
    take(*lattice->item->origin);
    for (Frame<MeshQF>* mesh = lattice->item->meshes; mesh != nullptr; mesh = mesh->Next()) {
      take(*mesh->item->origin);
      for (Applicant<VertexQF>* v = mesh->item->vertices; v != nullptr; v = v->Next()) take(*v->item);
    }
  }
  return largest;
}

struct Bound {
  Point centre;
  double radius = 0;
  double reach = 0;  // the farthest any origin or vertex stands from the centre
  bool any = false;
};

Bound SceneBound(const DataQF& scene, const std::vector<LatticeQF*>& turning) {
  Chain chain(scene);
  // The box of the still vertices and of each turning lattice's sweep.
  Point low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
  const auto grow = [&](const Point& p, double r) {
    low = {std::min(low.x, p.x - r), std::min(low.y, p.y - r), std::min(low.z, p.z - r)};
    high = {std::max(high.x, p.x + r), std::max(high.y, p.y + r), std::max(high.z, p.z + r)};
  };
  struct Sweep {
    Point pivot;
    double radius;
  };
  std::vector<Point> still;
  std::vector<Sweep> sweeps;
  std::vector<Point> origins;
  // A scene may hold many lattices, every one of them turning.
  const std::unordered_set<const LatticeQF*> turningSet(turning.begin(), turning.end());
  for (Frame<LatticeQF>* node = scene.lattices; node != nullptr; node = node->Next()) {
    const LatticeQF& lattice = *node->item;
    const bool turns = turningSet.contains(&lattice);
    const Point pivot = chain.Of(&lattice).world;
    origins.push_back(pivot);
    double radius = 0;
    bool any = false;
    ForEachVertex(chain, lattice, [&](const Point& p) {
      any = true;
      if (turns) {
        radius = std::max(radius, Distance(p, pivot));
      } else {
        still.push_back(p);
        grow(p, 0);
      }
    });
    if (turns && any) {
      radius = SweepRadius(chain, lattice, radius);
      sweeps.push_back({pivot, radius});
      grow(pivot, radius);
    }
    for (Frame<MeshQF>* mesh = lattice.meshes; mesh != nullptr; mesh = mesh->Next())
      origins.push_back(chain.Of(mesh->item).world);
  }
  Bound bound;
  bound.any = !still.empty() || !sweeps.empty();
  if (!bound.any) return bound;
  bound.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  for (const Point& p : still) bound.radius = std::max(bound.radius, Distance(p, bound.centre));
  for (const Sweep& s : sweeps)
    bound.radius = std::max(bound.radius, Distance(s.pivot, bound.centre) + s.radius);
  bound.reach = bound.radius;
  for (const Point& p : origins) bound.reach = std::max(bound.reach, Distance(p, bound.centre));
  return bound;
}

// The radius the fitted sphere is given. A sphere of radius r at distance d
// is seen across 2 f tan(asin(r / d)) pixels, not 2 f r / d: for 80 % of the
// 360 rows, 288 pixels with the focal length of 200, tan(asin(r / d)) is
// 0.72, so r = d sin(atan(0.72)) - about 812 at kFitDistance.
double SeenRadius() {
  constexpr int kSeenRows = startup::kSurfaceHeight * 8 / 10;  // 80 % of the rows, 288
  constexpr double kHalfSeen = kSeenRows / 2.0;
  return kFitDistance * std::sin(std::atan(kHalfSeen / geometry::kFocalLength));
}

// Moves every position so that the point the scene's bound is centred on
// becomes the registry's own origin: a scene far from it would otherwise
// keep large positions, and the registry's transform of them (its rotation,
// or a scale that grows them) would wrap before its translation brings them
// back. The lattices' origins move (and any node with no owner), so every
// turning lattice still turns about its own origin.
void Recentre(DataQF& scene, const Point& centre) {
  Chain chain(scene);
  const Placed& root = chain.Of(&scene);
  const Matrix& m = root.matrix;
  // The registry takes a position p to p M + world: solve p M = centre - world.
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12) return;
  const double q[3] = {centre.x - root.world.x, centre.y - root.world.y, centre.z - root.world.z};
  double p[3];
  for (int i = 0; i < 3; ++i) {
    // Cramer's rule on the rows of M: p = q M^-1.
    Matrix r = m;
    for (int k = 0; k < 3; ++k) r[i][k] = q[k];
    p[i] = (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
            r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
            r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0])) /
           det;
  }
  const auto shift = [](Coord value, double by) {
    return static_cast<Coord>(std::clamp(std::lround(value - by), -32767L, 32767L));
  };
  const auto move = [&](VertexQF* o, bool root) {
    o->x = shift(o->x, p[0]), o->y = shift(o->y, p[1]), o->z = shift(o->z, p[2]);
    o->mx = shift(o->mx, p[0]), o->my = shift(o->my, p[1]), o->mz = shift(o->mz, p[2]);
    if (root) o->wx = shift(o->wx, q[0]), o->wy = shift(o->wy, q[1]), o->wz = shift(o->wz, q[2]);
  };
  for (Frame<LatticeQF>* lattice = scene.lattices; lattice != nullptr; lattice = lattice->Next()) {
    LatticeQF& l = *lattice->item;
    if (l.owner == &scene || l.owner == nullptr) move(l.origin, l.owner == nullptr);
    for (Frame<MeshQF>* mesh = l.meshes; mesh != nullptr; mesh = mesh->Next()) {
      if (mesh->item->owner == nullptr) move(mesh->item->origin, true);
    }
  }
}

}  // namespace

std::vector<LatticeQF*> TurningLattices(DataQF& scene, const std::string& name) {
  std::vector<LatticeQF*> turning;
  // As the viewer finds its lattice: the first of the name.
  if (LatticeQF* named = scene.FindLattice(name.empty() ? kTurningLatticeName : name.c_str()))
    turning.push_back(named);
  if (turning.empty() && name.empty()) {
    for (Frame<LatticeQF>* node = scene.lattices; node != nullptr; node = node->Next())
      turning.push_back(node->item);
  }
  return turning;
}

FitResult FitScene(DataQF& scene, const std::vector<LatticeQF*>& turning) {
  FitResult result;
  Bound bound = SceneBound(scene, turning);
  if (!bound.any) {
    result.why = "the scene has no vertices to fit";
    return result;
  }
  Recentre(scene, bound.centre);
  bound = SceneBound(scene, turning);
  // A point has no size: it is shown at the distance of a sphere of radius 1.
  const double radius = std::max(bound.radius, 1.0);
  double factor = SeenRadius() / radius;
  // Origins far from the geometry must stay in range too.
  const double reach = bound.reach * factor;
  if (reach + kFitDistance > kFitReach) factor *= (kFitReach - kFitDistance) / (reach + kFitDistance);

  // Shrinking goes into the positions, where it keeps the turn's precision
  // (an 8.8 matrix scaled down loses it); growing goes into the positions
  // as far as they stay in range, the rest into the registry's scale.
  const double largest = LargestPosition(scene);
  double positions = factor;
  if (factor > 1.0 && largest > 0) positions = std::min(factor, 32000.0 / largest);
  positions = std::max(positions, 1e-9);
  if (positions > 1.0 || positions < 1.0) ScalePositions(scene, positions);
  const double rest = factor / positions;
  if (rest > 1.0 + 1e-6)
    scene.MorphQF::Scale(static_cast<float>(rest), static_cast<float>(rest), static_cast<float>(rest));

  // Then the centre goes in front of the viewer.
  const Bound placed = SceneBound(scene, turning);
  const auto move = [](double from, double to) {
    return static_cast<Coord>(std::clamp(std::lround(to - from), -32767L, 32767L));
  };
  scene.MorphQF::Translate(move(placed.centre.x, 0), move(placed.centre.y, 0),
                           move(placed.centre.z, kFitDistance));
  result.fitted = true;
  result.factor = factor;
  result.distance = static_cast<Coord>(kFitDistance);
  return result;
}

}  // namespace placement
