// The texture span's gather on processors with AVX2, chosen at run time: the
// rest of the program is built for the baseline instruction set, and only
// these functions carry the wider one.
#include "render/texel_gather.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#define QF_AVX2 __attribute__((target("avx2")))

namespace texel_gather {

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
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
QF_AVX2 void Gather(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep,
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

}  // namespace

template <int32_t kUSign, bool kForward>
void WideAvx2(uint8_t* out, int32_t count, const uint8_t* base, uint32_t du, int32_t rowStep, uint32_t dv) {
  Gather<kUSign, kForward>(out, count, base, du, rowStep, dv);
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
