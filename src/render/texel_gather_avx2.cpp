// SPDX-License-Identifier: MIT
// The texture span's gather on processors with AVX2, chosen at run time: the
// rest of the program is built for the baseline instruction set, and only
// these functions carry the wider one.
#include "render/texel_gather.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <cstring>

#define QF_AVX2 QF_TARGET_AVX2
// The kernels are drawn inline in WideAvx2, which picks among them.
#define QF_INLINE __attribute__((always_inline)) inline

namespace texel_gather {

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return static_cast<bool>(__builtin_cpu_supports("avx2"));
  }();
  return have;
}

namespace {

// The low byte of each 32-bit lane, eight texels, packed into the low 64 bits
// in span order (forward) or reversed (backward).
template <bool kForward>
QF_AVX2 inline uint64_t PackLowBytes(__m256i gathered) {
  // Within each 128-bit half: bytes 0, 4, 8, 12 to the half's first dword,
  // in order or reversed; then the two halves' dwords side by side.
  const __m256i inHalf = kForward
                             ? _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
                             : _mm256_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i halves =
      kForward ? _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0) : _mm256_setr_epi32(4, 0, 0, 0, 0, 0, 0, 0);
  const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(gathered, inHalf), halves);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(packed)));
}

// Texels k .. k + 7: their offsets formed as in Wide, then four bytes read
// at each, of which the first is the texel.
template <bool kForward>
QF_AVX2 inline void Block(uint8_t* out, int32_t k, const int* words, __m256i uLanes, __m256i vLanes,
                          uint32_t du, uint32_t dv, __m256i factors) {
  const auto first = static_cast<uint32_t>(k);
  const __m256i u = _mm256_add_epi32(uLanes, _mm256_set1_epi32(static_cast<int32_t>(first * du)));
  const __m256i v = _mm256_add_epi32(vLanes, _mm256_set1_epi32(static_cast<int32_t>(first * dv)));
  const __m256i high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
  const __m256i pairs =
      _mm256_or_si256(_mm256_srli_epi32(u, 8), _mm256_and_si256(_mm256_slli_epi32(v, 8), high));
  const __m256i offsets = _mm256_madd_epi16(pairs, factors);
  StoreBlock(out, k, kForward, PackLowBytes<kForward>(_mm256_i32gather_epi32(words, offsets, 1)));
}

template <int32_t kUSign, bool kForward>
QF_AVX2 QF_INLINE void Gather(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep,
                              uint32_t dv) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i uLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(du)));
  const __m256i vLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(dv)));
  const __m256i factors = _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(rowStep) << 16) |
                                                                 (static_cast<uint32_t>(kUSign) & 0xFFFF)));
  const auto* words = reinterpret_cast<const int*>(base);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) Block<kForward>(out, k, words, uLanes, vLanes, du, dv, factors);
  // The rest as the span's last eight texels, as in Wide.
  if (k < count) Block<kForward>(out, count - 8, words, uLanes, vLanes, du, dv, factors);
}

// Where the steps are small, a block of eight texels lies within kRows
// texture rows and kColumns columns of its first texel (magnified textures,
// the usual case on large polygons). Those rows are read as one table of 16
// bytes, kColumns bytes a row from the block's leftmost column, and each
// texel picked from it by one byte shuffle, in place of eight reads. Texel j of a block starting at u, v (the
// running sums) lies (fu + j du) >> 8 columns and (fv + j dv) >> 8 rows on from the first, fu and fv the
// sums' fractions; those counts are formed in 16-bit lanes. Rows past the block's last are not read: their
// table rows repeat it.
template <int kRows>
constexpr int kColumns = 16 / kRows;

// Whether every block of a row with these steps fits the table.
template <int kRows>
constexpr bool WindowFits(uint32_t du, uint32_t dv) {
  constexpr uint32_t reach = 255;  // the largest fraction
  return (reach + 7 * du) >> 8 < static_cast<uint32_t>(kColumns<kRows>) &&
         (reach + 7 * dv) >> 8 < static_cast<uint32_t>(kRows);
}

// lastRow, the block's last row counted from its first, is below kRows; the
// second row's address is formed by a multiply, not chosen by a branch that
// no predictor knows.
template <int kRows>
QF_AVX2 inline __m128i Table(const uint8_t* first, int32_t rowStep, int32_t lastRow) {
  if constexpr (kRows == 2) {
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first + WrapMul(lastRow, rowStep)));
    return _mm_unpacklo_epi64(top, next);
  } else {
    static_assert(kRows == 4);
    int32_t rows[4];
    for (int i = 0; i < 4; ++i) {
      std::memcpy(&rows[i], first + WrapMul(i < lastRow ? i : lastRow, rowStep), sizeof rows[i]);
    }
    return _mm_setr_epi32(rows[0], rows[1], rows[2], rows[3]);
  }
}

template <int32_t kUSign, bool kForward, int kRows>
QF_AVX2 QF_INLINE void Window(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep,
                              uint32_t dv) {
  constexpr int kShift = kRows == 2 ? 3 : 2;  // log2 of kColumns
  // Lane i holds texel i forward, texel 7 - i backward: the stored bytes'
  // order. Every j * d fits 16 bits where a table fits.
  const __m128i order =
      kForward ? _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7) : _mm_setr_epi16(7, 6, 5, 4, 3, 2, 1, 0);
  const __m128i uLanes = _mm_mullo_epi16(order, _mm_set1_epi16(static_cast<int16_t>(du)));
  const __m128i vLanes = _mm_mullo_epi16(order, _mm_set1_epi16(static_cast<int16_t>(dv)));
  const auto block = [&](int32_t k) QF_AVX2 {
    const uint32_t u = static_cast<uint32_t>(k) * du;
    const uint32_t v = static_cast<uint32_t>(k) * dv;
    const auto fu = static_cast<int16_t>(u & 255);
    const auto fv = static_cast<int16_t>(v & 255);
    const __m128i columns = _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(fu), uLanes), 8);
    const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_set1_epi16(fv), vLanes), 8);
    const auto lastColumn = static_cast<int32_t>((static_cast<uint32_t>(fu) + 7 * du) >> 8);
    const auto lastRow = static_cast<int32_t>((static_cast<uint32_t>(fv) + 7 * dv) >> 8);
    // The leftmost column: the block's first texel walking right, its last
    // walking left.
    const int32_t offset = kUSign * static_cast<int32_t>(u >> 8) + rowStep * static_cast<int32_t>(v >> 8);
    const uint8_t* first = base + offset - (kUSign > 0 ? 0 : lastColumn);
    const __m128i across =
        kUSign > 0 ? columns : _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(lastColumn)), columns);
    const __m128i picks = _mm_add_epi16(_mm_slli_epi16(rows, kShift), across);
    const __m128i texels =
        _mm_shuffle_epi8(Table<kRows>(first, rowStep, lastRow), _mm_packus_epi16(picks, picks));
    StoreBlock(out, k, kForward, static_cast<uint64_t>(_mm_cvtsi128_si64(texels)));
  };
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) block(k);
  if (k < count) block(count - 8);
}

}  // namespace

template <int32_t kUSign, bool kForward>
QF_AVX2 void WideAvx2(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep,
                      uint32_t dv) {
  if (WindowFits<2>(du, dv)) {
    Window<kUSign, kForward, 2>(out, count, base, du, rowStep, dv);
  } else if (WindowFits<4>(du, dv)) {
    Window<kUSign, kForward, 4>(out, count, base, du, rowStep, dv);
  } else {
    Gather<kUSign, kForward>(out, count, base, du, rowStep, dv);
  }
}

}  // namespace texel_gather

#else

namespace texel_gather {

bool HaveAvx2() {
  return false;
}

template <int32_t kUSign, bool kForward>
void WideAvx2(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep, uint32_t dv) {
  Wide<kUSign, kForward>(out, count, base, du, rowStep, dv);
}

}  // namespace texel_gather

#endif

namespace texel_gather {

template void WideAvx2<1, true>(uint8_t*, int32_t, const uint8_t*, uint32_t, int32_t, uint32_t);
template void WideAvx2<1, false>(uint8_t*, int32_t, const uint8_t*, uint32_t, int32_t, uint32_t);
template void WideAvx2<-1, true>(uint8_t*, int32_t, const uint8_t*, uint32_t, int32_t, uint32_t);
template void WideAvx2<-1, false>(uint8_t*, int32_t, const uint8_t*, uint32_t, int32_t, uint32_t);

}  // namespace texel_gather
