// SPDX-License-Identifier: MIT
#include "scene/morph.h"

#include <gtest/gtest.h>

#include "scene/vertex.h"

namespace {

// Tests the node that turns, scales and places points in fixed point, where 256 stands for 1.
// Rotate and Scale gather angles and factors, Morph makes the matrix from them and works out the
// origin's world place, and Transform applies the matrix to a vertex. An owner has to be morphed
// before the nodes it owns, since they take their world place from it.
struct TableCase {
  int degree;
  // The expected value times 256; the cosine cases use this field as well.
  Fixed8 sine;
};

TEST(MorphTables, SineReferenceValues) {
  MorphQF node;
  // Fractions are cut toward zero: 256 * sin 1 is about 4.47 and reads 4, and 181 degrees reads
  // -4. 30 degrees gives 127 but 150 gives 128, so one quadrant cannot be mirrored into another.
  const TableCase cases[] = {{0, 0},   {1, 4},    {30, 127},   {45, 181},   {90, 256},  {150, 128},
                             {180, 0}, {181, -4}, {210, -127}, {270, -256}, {330, -128}};
  for (const auto& c : cases)
    EXPECT_EQ(node.Sin(static_cast<Coord>(c.degree)), c.sine) << "sine[" << c.degree << "]";
}

TEST(MorphTables, CosineReferenceValues) {
  MorphQF node;
  // 60 degrees gives 128 but 300 gives 127, so the cosine of an angle and of its negative may
  // differ by one.
  const TableCase cases[] = {{0, 256},    {45, 181},   {60, 128},   {90, 0},
                             {120, -127}, {180, -256}, {240, -128}, {300, 127}};
  for (const auto& c : cases)
    EXPECT_EQ(node.Cos(static_cast<Coord>(c.degree)), c.sine) << "cosine[" << c.degree << "]";
}

// Taking the expected values as a reference to a 4 x 4 array lets callers pass a braced list.
void ExpectMatrix(const MatrixQF m, const Fixed8 (&expected)[4][4]) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], expected[i][j]) << "m[" << i << "][" << j << "]";
  }
}

constexpr Fixed8 kIdentity[4][4] = {{256, 0, 0, 0}, {0, 256, 0, 0}, {0, 0, 256, 0}, {0, 0, 0, 256}};

TEST(Morph, NewNodeMorphsToIdentityAndLeavesOrigin) {
  MorphQF node;
  node.Origin(5, 6, 7);
  node.Morph();
  ExpectMatrix(node.matrix, kIdentity);
  // Without an owner the origin's own place becomes its world place, and tx stays 0.
  EXPECT_EQ(node.origin->tx, 0);
  EXPECT_EQ(node.origin->wx, 5);
}

struct AngleCase {
  Coord ax, ay, az;
  Coord angleX, angleY, angleZ;
};

TEST(Morph, RotateWrapsAnglesIntoRange) {
  // Whole turns are added or taken off until the angle lies in 0 to 359: 32767 - 91 * 360 = 7 and
  // -32768 + 92 * 360 = 352.
  const AngleCase cases[] = {
      {370, -10, 720, 10, 350, 0},
      {-360, 0, 0, 0, 0, 0},
      {32767, -32768, 359, 7, 352, 359},
  };
  for (const auto& c : cases) {
    MorphQF node;
    node.Rotate(c.ax, c.ay, c.az);
    EXPECT_EQ(node.angleX, c.angleX);
    EXPECT_EQ(node.angleY, c.angleY);
    EXPECT_EQ(node.angleZ, c.angleZ);
  }
}

TEST(Morph, RotateSumIsTakenIn16Bits) {
  MorphQF node;
  node.Rotate(359, 0, 0);
  node.Rotate(32767, 0, 0);  // 359 + 32767 wraps to -32410, then +360s
  // A sum kept in 32 bits would be 33126 and end at 6 instead.
  EXPECT_EQ(node.angleX, 350);
}

TEST(Morph, Rotate90AboutX) {
  MorphQF node;
  node.Rotate(90, 0, 0);
  node.Morph();
  // The cosine of 90 degrees is 0 and its sine 256, so the quarter turn is exact.
  ExpectMatrix(node.matrix, {{256, 0, 0, 0}, {0, 0, 256, 0}, {0, -256, 0, 0}, {0, 0, 0, 256}});
}

TEST(Morph, ScaleEntries) {
  struct Case {
    float factor;
    int times;
    float scale;
    Fixed8 entry;
  };
  // Factors multiply up over calls: 2 * 2 = 4, and 4 * 256 = 1024. 0.3 * 256 = 76.8 is cut to 76.
  const Case cases[] = {{2.0f, 2, 4.0f, 1024}, {0.3f, 1, 0.3f, 76}, {1.5f, 1, 1.5f, 384}};
  for (const auto& c : cases) {
    MorphQF node;
    for (int i = 0; i < c.times; ++i) node.Scale(c.factor, c.factor, c.factor);
    EXPECT_FLOAT_EQ(node.scaleX, c.scale);
    node.Morph();
    // The last diagonal entry stays 256 whatever the scale.
    ExpectMatrix(node.matrix, {{c.entry, 0, 0, 0}, {0, c.entry, 0, 0}, {0, 0, c.entry, 0}, {0, 0, 0, 256}});
  }
}

TEST(Morph, ScaleEntryTruncatesAndSaturatesToIndefinite) {
  struct Case {
    double value;
    int32_t entry;
  };
  // Cutting goes toward zero, so -76.8 gives -76 and not -77. Values outside the 32-bit range and
  // NaN all give INT32_MIN; a plain C++ cast would be undefined for them.
  const Case cases[] = {
      {76.8, 76},         {-76.8, -76},          {2147483647.0, 2147483647}, {2147483648.0, INT32_MIN},
      {-1e30, INT32_MIN}, {0.0 / 0.0, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.value), c.entry) << c.value;
}

TEST(Morph, OwnedNodePlacesOriginThroughOwner) {
  MorphQF owner;
  owner.Origin(-60, 0, 0);
  MorphQF node;
  node.Owner(&owner);
  node.Origin(0, 0, 300);
  // The owner goes first, so that its -60 is ready when the node adds its own 300 in z.
  owner.Morph();
  node.Morph();
  EXPECT_EQ(node.origin->tx, 0);
  EXPECT_EQ(node.origin->tz, 300);
  EXPECT_EQ(node.origin->wx, -60);
  EXPECT_EQ(node.origin->wz, 300);
}

TEST(Morph, TranslateOfOwnedNodeLasts) {
  MorphQF owner;
  MorphQF node;
  node.Owner(&owner);
  node.Translate(0, 0, 10);
  // The shift is kept in mz, apart from z, which is how it survives the later Morph.
  EXPECT_EQ(node.origin->mz, 10);
  EXPECT_EQ(node.origin->wz, 10);
  EXPECT_EQ(node.origin->z, 0);
  owner.Morph();
  node.Morph();
  EXPECT_EQ(node.origin->wz, 10);
}

TEST(Morph, RootTranslateMovesWhatItOwns) {
  MorphQF root;
  root.Translate(7, 0, 0);
  MorphQF node;
  node.Owner(&root);
  root.Morph();
  node.Morph();
  EXPECT_EQ(root.origin->wx, 7);
  // The node was never moved itself; its 7 comes from the root.
  EXPECT_EQ(node.origin->wx, 7);
}

TEST(Morph, TransformAbout90Z) {
  MorphQF node;
  node.Rotate(0, 0, 90);
  node.Morph();
  VertexQF v(100, 0, 0);
  node.Transform(&v);
  EXPECT_EQ(v.tx, 0);
  EXPECT_EQ(v.ty, 100);
  EXPECT_EQ(v.tz, 0);
}

// A product past 2^31 wraps in 32 bits, and the sanitizer build must stay
// silent on it.
TEST(Morph, ProductsWrapIn32Bits) {
  MorphQF node;
  node.Scale(30000.0f, 1.0f, 1.0f);  // entry 7 680 000
  node.Morph();
  VertexQF v(30000, 0, 0);
  node.Transform(&v);
  // 30000 * 7 680 000 = 230 400 000 000, which is 2 766 733 312 modulo 2^32,
  // -1 528 233 984 as a signed 32-bit value; shifted right by 8 that is
  // -5 969 664, whose low 16 bits read -5 888.
  EXPECT_EQ(v.tx, -5888);
  EXPECT_EQ(v.ty, 0);
  EXPECT_EQ(v.tz, 0);
}

TEST(Morph, MatrixMultiplyByIdentity) {
  MatrixQF a = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 256}};
  MatrixQF id;
  MatrixQF out;
  MorphQF::IdentityMatrix(id);
  MorphQF::MatrixMultiply(a, id, out);
  for (int i = 0; i < 4; ++i) {
    // Multiplying by 256 and scaling back must return each entry unchanged.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out[i][j], a[i][j]);
  }
}

}  // namespace
