// SPDX-License-Identifier: MIT
#include "scene/morph.h"

#include <cmath>

#include "scene/vertex.h"

namespace {

// The degree constant of the tables. It is deliberately not the exact pi/180:
// with it sine[30] is 127 and the table is not symmetric.
constexpr double kRadiansPerDegree = 0.017453292;

// One table entry: the angle i * kRadiansPerDegree is formed exactly (in
// extended precision, which holds the product of a 9-bit and a 53-bit
// mantissa) and rounded once to single precision; sin and cos are taken in
// double precision and rounded to single precision; the result times 256 is
// truncated toward zero.
void BuildTables(Fixed8* sine, Fixed8* cosine) {
  for (int i = 0; i < MorphQF::kDegrees; ++i) {
    const long double exact = static_cast<long double>(i) * static_cast<long double>(kRadiansPerDegree);
    const float angle = static_cast<float>(exact);
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    // At i = 30 the sine lies just under 0.5, so the product lies just under 128 and truncates to
    // 127.
    sine[i] = static_cast<Fixed8>(s * 256.0f);
    cosine[i] = static_cast<Fixed8>(c * 256.0f);
  }
}

// An angle sum taken in 16 bits, brought into 0..359.
Coord WrapAngle(Coord angle, Coord degrees) {
  // For example, 350 + 20 gives 370 and then 10, and 0 - 30 gives 330. Sin and Cos index their
  // tables without a check, so the stored angles must stay in this range.
  int32_t sum = Add16(angle, degrees);
  while (sum > 359) sum -= 360;
  while (sum < 0) sum += 360;
  return static_cast<Coord>(sum);
}

}  // namespace

// The products carry eight fraction bits, and m[3][j] is added at that same scale before the one
// shift. With x = 10, m[0][0] = 512 (2.0) and the other terms 0, component 0 is 5120 >> 8 = 20.
Coord TransformComponent(const MatrixQF m, Coord x, Coord y, Coord z, int j) {
  int32_t sum = WrapMul(x, m[0][j]);
  sum = WrapAdd(sum, WrapMul(y, m[1][j]));
  sum = WrapAdd(sum, WrapMul(z, m[2][j]));
  sum = WrapAdd(sum, m[3][j]);
  return Low16(FixedToInt(sum));
}

MorphQF::MorphQF() : origin(new VertexQF()) {
  BuildTables(sine, cosine);
  Reset();
}

MorphQF::~MorphQF() {
  delete origin;
}

// Clears the pose only: the origin vertex and the owner stay as they are.
void MorphQF::Reset() {
  IdentityMatrix(matrix);
  angleX = angleY = angleZ = 0;
  scaleX = scaleY = scaleZ = 1.0f;
}

// Moves the model and world positions together and leaves the defined one alone. Without an owner
// the world position keeps the move; with one, the next Morph works it out again from the model
// position.
void MorphQF::Translate(Coord dx, Coord dy, Coord dz) {
  origin->mx = Add16(origin->mx, dx);
  origin->my = Add16(origin->my, dy);
  origin->mz = Add16(origin->mz, dz);
  origin->wx = Add16(origin->wx, dx);
  origin->wy = Add16(origin->wy, dy);
  origin->wz = Add16(origin->wz, dz);
}

// Factors build up over calls: scaling by 2 and then by 1.5 leaves 3. The matrix changes only at
// the next Morph.
void MorphQF::Scale(float fx, float fy, float fz) {
  scaleX *= fx;
  scaleY *= fy;
  scaleZ *= fz;
}

void MorphQF::Rotate(Coord ax, Coord ay, Coord az) {
  angleX = WrapAngle(angleX, ax);
  angleY = WrapAngle(angleY, ay);
  angleZ = WrapAngle(angleZ, az);
}

void MorphQF::Origin(Coord x, Coord y, Coord z) {
  origin->x = origin->mx = origin->wx = x;
  origin->y = origin->my = origin->wy = y;
  origin->z = origin->mz = origin->wz = z;
}

void MorphQF::IdentityMatrix(MatrixQF m) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? kFixedOne : 0;
  }
}

void MorphQF::CopyMatrix(const MatrixQF from, MatrixQF to) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) to[i][j] = from[i][j];
  }
}

void MorphQF::MatrixMultiply(const MatrixQF a, const MatrixQF b, MatrixQF result) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      int32_t sum = WrapMul(a[i][0], b[0][j]);
      sum = WrapAdd(sum, WrapMul(a[i][1], b[1][j]));
      sum = WrapAdd(sum, WrapMul(a[i][2], b[2][j]));
      sum = WrapAdd(sum, WrapMul(a[i][3], b[3][j]));
      // The sum of 8.8 products has sixteen fraction bits, and the shift brings it back to eight:
      // 384 x 512 = 196608 becomes 768, which is 1.5 x 2 = 3.
      result[i][j] = FixedToInt(sum);
    }
  }
}

void MorphQF::RotateMatrix() {
  const Fixed8 sx = Sin(angleX), cx = Cos(angleX);
  const Fixed8 sy = Sin(angleY), cy = Cos(angleY);
  const Fixed8 sz = Sin(angleZ), cz = Cos(angleZ);

  // With row vectors, a turn of 90 about y (sine 256, cosine 0) takes the point (10, 0, 0) to (0,
  // 0, -10).
  const MatrixQF ry = {{cy, 0, -sy, 0}, {0, kFixedOne, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, kFixedOne}};
  const MatrixQF rx = {{kFixedOne, 0, 0, 0}, {0, cx, sx, 0}, {0, -sx, cx, 0}, {0, 0, 0, kFixedOne}};
  const MatrixQF rz = {{cz, sz, 0, 0}, {-sz, cz, 0, 0}, {0, 0, kFixedOne, 0}, {0, 0, 0, kFixedOne}};

  // About y first, then x, then z.
  MatrixQF t1;
  MatrixQF t2;
  MatrixMultiply(matrix, ry, t1);
  MatrixMultiply(t1, rx, t2);
  // t1 can be written again here, since its earlier product has already gone into t2.
  MatrixMultiply(t2, rz, t1);
  CopyMatrix(t1, matrix);
}

// Multiplies from the right, so a point is scaled after it is turned, along the axes of the frame
// it was turned into. A factor of 1.5 becomes the entry 384; fractions finer than 1/256 are cut
// off.
void MorphQF::ScaleMatrix() {
  const MatrixQF s = {{TruncToInt32(scaleX * 256.0f), 0, 0, 0},
                      {0, TruncToInt32(scaleY * 256.0f), 0, 0},
                      {0, 0, TruncToInt32(scaleZ * 256.0f), 0},
                      {0, 0, 0, kFixedOne}};
  MatrixQF t;
  MatrixMultiply(matrix, s, t);
  CopyMatrix(t, matrix);
}

// An owner must have had its own Morph first, because its matrix and world origin are read here as
// they stand. Starting from the identity keeps the turns and scales of earlier calls from piling
// up in the matrix.
void MorphQF::Morph() {
  IdentityMatrix(matrix);
  RotateMatrix();
  ScaleMatrix();
  if (owner == nullptr) return;

  const MatrixQF& p = owner->matrix;
  // The owner's matrix turns and scales the offset, then the owner's world origin is added: mx =
  // 10 under a scale of 2 and a base wx of 60 gives tx = 20 and wx = 80.
  origin->tx = TransformComponent(p, origin->mx, origin->my, origin->mz, 0);
  origin->ty = TransformComponent(p, origin->mx, origin->my, origin->mz, 1);
  origin->tz = TransformComponent(p, origin->mx, origin->my, origin->mz, 2);

  const VertexQF& base = *owner->origin;
  origin->wx = Add16(origin->tx, base.wx);
  origin->wy = Add16(origin->ty, base.wy);
  origin->wz = Add16(origin->tz, base.wz);

  MatrixQF chained;
  // The owner's matrix stands on the left, so a row-vector point passes through it before this
  // node's own turn and scale. The product needs a matrix of its own, as MatrixMultiply still
  // reads its inputs while it writes.
  MatrixMultiply(p, matrix, chained);
  CopyMatrix(chained, matrix);
}

// Writes only tx, ty and tz; the node's world origin is not added here. The model position stays
// unchanged, so repeated calls do not build up rounding errors.
void MorphQF::Transform(VertexQF* v) const {
  const Coord x = v->mx, y = v->my, z = v->mz;
  v->tx = TransformComponent(matrix, x, y, z, 0);
  v->ty = TransformComponent(matrix, x, y, z, 1);
  v->tz = TransformComponent(matrix, x, y, z, 2);
}
