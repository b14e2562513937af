// SPDX-License-Identifier: MIT
// The texture span's inner loop: the vector gathers against the scalar one
// and all against the offsets written out, on random steps in both
// directions and on either side of the bounds the vector ones need.
#include "render/texel_gather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "scene/texture.h"

namespace {

// offset(k) = uSign * (u >> 8) + rowStep * (v >> 8) in 32-bit sums.
std::vector<uint8_t> Expected(int32_t count, const std::vector<uint8_t>& texels, int64_t origin,
                              int32_t uSign, uint32_t du, int32_t rowStep, uint32_t dv) {
  std::vector<uint8_t> out;
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t u = static_cast<uint32_t>(k) * du, v = static_cast<uint32_t>(k) * dv;
    const int64_t offset = int64_t{uSign} * (u >> 8) + int64_t{rowStep} * (v >> 8);
    out.push_back(texels[static_cast<size_t>(origin + offset)]);
  }
  return out;
}

struct Span {
  int32_t count, uSign, rowStep;
  uint32_t du, dv;
};

void ExpectRow(const Span& s, const std::vector<uint8_t>& texels, int64_t origin, bool forward) {
  const std::vector<uint8_t> expected = Expected(s.count, texels, origin, s.uSign, s.du, s.rowStep, s.dv);
  using texel_gather::Kernel;
  for (const Kernel kernel : {Kernel::kScalar, Kernel::kWide, Kernel::kWideAvx2}) {
    if (kernel == Kernel::kWideAvx2 && !texel_gather::HaveAvx2()) continue;
    // Guard bytes either side catch a store past the span.
    std::vector<uint8_t> row(static_cast<size_t>(s.count) + 32, 0xEE);
    const uint8_t* base = texels.data() + origin;
    if (forward) {
      texel_gather::Row<true>(row.data() + 16, s.count, base, s.uSign, s.du, s.rowStep, s.dv, kernel);
    } else {
      texel_gather::Row<false>(row.data() + 15 + s.count, s.count, base, s.uSign, s.du, s.rowStep, s.dv,
                               kernel);
    }
    for (int32_t k = 0; k < s.count; ++k) {
      const size_t at = forward ? 16 + static_cast<size_t>(k) : 15 + static_cast<size_t>(s.count - k);
      ASSERT_EQ(row[at], expected[static_cast<size_t>(k)])
          << "kernel " << static_cast<int>(kernel) << (forward ? " forward" : " backward") << " texel " << k
          << " of " << s.count << " du " << s.du << " dv " << s.dv << " rowStep " << s.rowStep;
    }
    for (size_t g = 0; g < 16; ++g) {
      ASSERT_EQ(row[g], 0xEE);
      ASSERT_EQ(row[row.size() - 1 - g], 0xEE);
    }
  }
}

TEST(TexelGather, WideAndScalarReadTheWalksTexels) {
  // A texture of 256 x 256, entered in its middle so every step stays in it.
  std::vector<uint8_t> texels(256 * 256 + TextureQF::kSlack);
  std::mt19937 rng(2412);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(rng());
  const int64_t middle = 128 * 256 + 128;
  for (int round = 0; round < 4000; ++round) {
    Span s{};
    s.count = 1 + static_cast<int32_t>(rng() % 100);
    s.uSign = rng() % 2 == 0 ? 1 : -1;
    s.rowStep = (rng() % 2 == 0 ? 1 : -1) * 256;
    // Steps that walk at most 127 texels either way over the span.
    s.du = static_cast<uint32_t>(rng() % (127u * 256 / static_cast<uint32_t>(s.count) + 1));
    s.dv = static_cast<uint32_t>(rng() % (127u * 256 / static_cast<uint32_t>(s.count) + 1));
    ExpectRow(s, texels, middle, round % 2 == 0);
  }
}

// Where u >> 8 or v >> 8 reaches 2^15, or the row step leaves 16 bits, the
// vector form would wrap its 16-bit halves: the row must still be right.
TEST(TexelGather, RowsPastTheVectorBoundsStayExact) {
  const int32_t wide = 40000;  // texels a row of a wide texture
  std::vector<uint8_t> texels(static_cast<size_t>(wide) * 3 + TextureQF::kSlack);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 31 + i / 977);
  const Span cases[] = {
      {9, 1, 0, 4096u * 256 - 1, 0},  // u >> 8 ends just below 2^15
      {9, 1, 0, 4096u * 256, 0},      // and reaches it
      {17, 1, 0, 2200u * 256, 0},     // far past it
      {3, 1, wide, 0, 256},           // a row step past 16 bits
      {3, -1, -wide, 128, 256},       // the same, walking back
      {16, 1, 32767, 0, 16},          // the widest step that fits
      {16, 1, -32767, 0, 16},
  };
  for (const Span& s : cases) {
    int64_t origin = s.rowStep < 0 ? 2 * int64_t{wide} : 0;
    if (s.uSign < 0) origin += 1000;
    ExpectRow(s, texels, origin, true);
    ExpectRow(s, texels, origin, false);
  }
}

// A span on a texture that fills its buffer up to the slack, starting from
// a corner or an edge so that its texels reach the texture's first or last
// row and column: the vector forms read whole words and rows of the texture
// around the texels they need, and must stay inside the buffer (the
// sanitizer build checks every read).
TEST(TexelGather, SpansAtTheTexturesEdgesReadInsideItsBuffer) {
  constexpr int32_t kSide = 16;
  std::vector<uint8_t> texels(kSide * kSide + TextureQF::kSlack);
  std::mt19937 rng(77);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(rng());
  int tried = 0;
  while (tried < 2000) {
    Span s{};
    s.count = 1 + static_cast<int32_t>(rng() % 40);
    s.uSign = rng() % 2 == 0 ? 1 : -1;
    const int32_t vSign = rng() % 2 == 0 ? 1 : -1;
    s.rowStep = vSign * kSide;
    s.du = static_cast<uint32_t>(rng() % (15u * 256 / static_cast<uint32_t>(s.count) + 1));
    s.dv = static_cast<uint32_t>(rng() % (15u * 256 / static_cast<uint32_t>(s.count) + 1));
    const int32_t columns = static_cast<int32_t>((static_cast<uint32_t>(s.count - 1) * s.du) >> 8);
    const int32_t rows = static_cast<int32_t>((static_cast<uint32_t>(s.count - 1) * s.dv) >> 8);
    if (columns >= kSide || rows >= kSide) continue;
    // The first texel at either end of the range that keeps the whole walk
    // on the texture, by column and by row: every corner in turn.
    const int32_t columnLow = s.uSign > 0 ? 0 : columns;
    const int32_t columnHigh = s.uSign > 0 ? kSide - 1 - columns : kSide - 1;
    const int32_t rowLow = vSign > 0 ? 0 : rows;
    const int32_t rowHigh = vSign > 0 ? kSide - 1 - rows : kSide - 1;
    const int32_t c0 = rng() % 2 == 0 ? columnLow : columnHigh;
    const int32_t r0 = rng() % 2 == 0 ? rowLow : rowHigh;
    ExpectRow(s, texels, int64_t{r0} * kSide + c0, tried % 4 < 2);
    ++tried;
  }
}

}  // namespace
