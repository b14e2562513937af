// SPDX-License-Identifier: MIT
#pragma once

#include "scene/fixed.h"

struct VertexQF;

// A 4x4 matrix of 8.8 fixed-point entries, m[row][column]. Points are row
// vectors multiplied from the left; row 3 is the translation row.
using MatrixQF = Fixed8[4][4];

// The transform node: the base of every scene object with a place and a pose
// (meshes, lattices and the scene registry). It owns its origin vertex and its
// own sine and cosine tables.
class MorphQF {
 public:
  static constexpr int kDegrees = 360;

  MorphQF();
  virtual ~MorphQF();
  MorphQF(const MorphQF&) = delete;
  MorphQF& operator=(const MorphQF&) = delete;

  // Rebuilds the matrix from the angles and scales and, for a node with an
  // owner, places the origin in the owner's frame and chains the matrices.
  virtual void Morph();

  void Reset();
  void Translate(Coord dx, Coord dy, Coord dz);
  void Scale(float fx, float fy, float fz);
  void Rotate(Coord ax, Coord ay, Coord az);
  void Origin(Coord x, Coord y, Coord z);
  void Owner(MorphQF* node) { owner = node; }
  void Sever() { owner = nullptr; }

  Fixed8 Sin(Coord degrees) const { return sine[degrees]; }
  Fixed8 Cos(Coord degrees) const { return cosine[degrees]; }

  static void IdentityMatrix(MatrixQF m);
  static void CopyMatrix(const MatrixQF from, MatrixQF to);
  // result = a x b; result must be a third matrix.
  static void MatrixMultiply(const MatrixQF a, const MatrixQF b, MatrixQF result);

  void RotateMatrix();
  void ScaleMatrix();

  // v's transformed position from its model position through this matrix.
  void Transform(VertexQF* v) const;

  VertexQF* origin;
  MorphQF* owner = nullptr;
  Coord angleX = 0, angleY = 0, angleZ = 0;
  float scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  MatrixQF matrix;
  Fixed8 sine[kDegrees];
  Fixed8 cosine[kDegrees];
};

// Component j of point (x, y, z) through m: (x*m0j + y*m1j + z*m2j + m3j) >> 8,
// with wrapping 32-bit products and sum, kept to 16 bits.
Coord TransformComponent(const MatrixQF m, Coord x, Coord y, Coord z, int j);
