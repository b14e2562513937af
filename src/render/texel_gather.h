// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

#include "scene/fixed.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The inner loop of the texture span: texel k = 0 .. count - 1 of a row goes
// to out + k (forward) or out - k (backward), read at the offset the
// stepping walk reaches from base:
//
//   offset(k) = uSign * (u >> 8) + rowStep * (v >> 8),  u = k * du, v = k * dv
//
// in 32-bit unsigned 8.8 sums, wrapping as the walk's do. Eight texels are
// gathered into one word in a register and stored at once.
namespace texel_gather {

inline constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Where byte j of an eight-texel block goes in the stored word.
constexpr int Shift(bool forward, int j) {
  const int lane = forward ? j : 7 - j;
  return 8 * (kLittleEndian ? lane : 7 - lane);
}

inline void StoreBlock(uint8_t* out, int32_t k, bool forward, uint64_t word) {
  std::memcpy(forward ? out + k : out - k - 7, &word, sizeof word);
}

// One offset at a time; any steps.
template <int32_t kUSign, bool kForward>
void Scalar(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep, uint32_t dv) {
  uint32_t u = 0;
  uint32_t v = 0;
  const auto offset = [&] {
    return WrapAdd(kUSign * static_cast<int32_t>(u >> 8), WrapMul(rowStep, static_cast<int32_t>(v >> 8)));
  };
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    uint64_t word = 0;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
      word |= static_cast<uint64_t>(base[offset()]) << Shift(kForward, j);
      u += du;
      v += dv;
    }
    StoreBlock(out, k, kForward, word);
  }
  for (; k < count; ++k) {
    *(kForward ? out + k : out - k) = base[offset()];
    u += du;
    v += dv;
  }
}

// Whether Wide gives the same offsets: every u >> 8 and v >> 8 of the row
// below 2^15 (no sum wraps on the way) and rowStep within 16 bits, so one
// multiply-add of 16-bit pairs forms each offset exactly.
inline bool WideFits(int32_t count, uint32_t du, int32_t rowStep, uint32_t dv) {
  constexpr uint64_t kLimit = uint64_t{1} << 23;  // (2^15) << 8
  const auto last = static_cast<uint64_t>(count > 0 ? count - 1 : 0);
  return last * du < kLimit && last * dv < kLimit && rowStep >= -32767 && rowStep <= 32767;
}

#if defined(__SSE2__)
inline constexpr bool kHaveWide = true;

// Four offsets a vector: u >> 8 in the low half of each 32-bit lane, v >> 8
// in the high half, multiplied and added against (uSign, rowStep). The row
// holds at least one block (count >= 8), as Row hands it over.
template <int32_t kUSign, bool kForward>
void Wide(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep, uint32_t dv) {
  const auto lanes = [](uint32_t d, uint32_t first) {
    return _mm_set_epi32(static_cast<int32_t>(first + 3 * d), static_cast<int32_t>(first + 2 * d),
                         static_cast<int32_t>(first + d), static_cast<int32_t>(first));
  };
  __m128i u0 = lanes(du, 0), u1 = lanes(du, 4 * du);
  __m128i v0 = lanes(dv, 0), v1 = lanes(dv, 4 * dv);
  const __m128i uStep = _mm_set1_epi32(static_cast<int32_t>(8 * du));
  const __m128i vStep = _mm_set1_epi32(static_cast<int32_t>(8 * dv));
  const __m128i high = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
  const __m128i factors = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(rowStep) << 16) |
                                                              (static_cast<uint32_t>(kUSign) & 0xFFFF)));
  const auto offsets = [&](__m128i u, __m128i v) {
    const __m128i pairs = _mm_or_si128(_mm_srli_epi32(u, 8), _mm_and_si128(_mm_slli_epi32(v, 8), high));
    return _mm_madd_epi16(pairs, factors);
  };
  alignas(16) int32_t at[8];
  const auto block = [&](int32_t k) {
    _mm_store_si128(reinterpret_cast<__m128i*>(at), offsets(u0, v0));
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), offsets(u1, v1));
    uint64_t word = 0;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) word |= static_cast<uint64_t>(base[at[j]]) << Shift(kForward, j);
    StoreBlock(out, k, kForward, word);
  };
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    block(k);
    u0 = _mm_add_epi32(u0, uStep);
    u1 = _mm_add_epi32(u1, uStep);
    v0 = _mm_add_epi32(v0, vStep);
    v1 = _mm_add_epi32(v1, vStep);
  }
  if (k < count) {
    // The rest as one more block, the span's last eight texels: those it
    // shares with the block before get the same bytes again.
    const int32_t last = count - 8;
    const auto first = static_cast<uint32_t>(last);
    u0 = lanes(du, first * du);
    u1 = lanes(du, (first + 4) * du);
    v0 = lanes(dv, first * dv);
    v1 = lanes(dv, (first + 4) * dv);
    block(last);
  }
}
#else
inline constexpr bool kHaveWide = false;

template <int32_t kUSign, bool kForward>
void Wide(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep, uint32_t dv) {
  Scalar<kUSign, kForward>(out, count, base, du, rowStep, dv);
}
#endif

// Eight offsets a vector, formed as in Wide, and the texels read by one
// gather of four bytes at each or, where the steps are small, from a table
// of the few texture rows a block of eight reads, up to eight bytes a row
// from the block's leftmost column. So every texel the row reads must lie
// on the texture by row and column, as the texels of a polygon whose
// corners do, and the buffer must have seven readable bytes after its last
// texel (a texture's buffer has them). The row holds a block, as for Wide.
// Built for AVX2 and run only where HaveAvx2(); elsewhere it is Wide.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QF_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define QF_TARGET_AVX2
#endif
template <int32_t kUSign, bool kForward>
QF_TARGET_AVX2 void WideAvx2(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep,
                             uint32_t dv);
bool HaveAvx2();

// The gathers a row can take. All give the same bytes.
enum class Kernel { kScalar, kWide, kWideAvx2 };

// The widest gather this processor runs.
inline Kernel Widest() {
  return HaveAvx2() ? Kernel::kWideAvx2 : kHaveWide ? Kernel::kWide : Kernel::kScalar;
}

// The row: a vector gather where it fits, Scalar otherwise. A row shorter
// than one block has nothing for a vector to gather and skips its set-up.
template <bool kForward>
void Row(uint8_t* out, int32_t count, const uint8_t* base, int32_t uSign, uint32_t du, int32_t rowStep,
         uint32_t dv, Kernel kernel) {
  const bool vector = kernel != Kernel::kScalar && count >= 8 && WideFits(count, du, rowStep, dv);
  if (!vector) {
    uSign > 0 ? Scalar<1, kForward>(out, count, base, du, rowStep, dv)
              : Scalar<-1, kForward>(out, count, base, du, rowStep, dv);
  } else if (kernel == Kernel::kWideAvx2) {
    uSign > 0 ? WideAvx2<1, kForward>(out, count, base, du, rowStep, dv)
              : WideAvx2<-1, kForward>(out, count, base, du, rowStep, dv);
  } else {
    uSign > 0 ? Wide<1, kForward>(out, count, base, du, rowStep, dv)
              : Wide<-1, kForward>(out, count, base, du, rowStep, dv);
  }
}

}  // namespace texel_gather
