// SPDX-License-Identifier: MIT
// libFuzzer target for image decoding: every input is decoded as the
// background is, JPEG or PNG told by its first bytes, with the pixel limit
// checked from the header before anything is decoded. Inputs are capped, and
// so are the pixels an input may declare, so a run finds faults rather than
// large allocations.
//
//   build/fuzz/fuzz/image_fuzz -rss_limit_mb=2048 fuzz/corpus_image
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/translation/translation_utils.h"

namespace {

constexpr size_t kMaxInput = size_t{1} << 20;
constexpr int64_t kMaxPixels = int64_t{1} << 22;  // 16 MiB of RGB32

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string error;
  const std::unique_ptr<BBitmap> image(DecodeImage(data, size, kMaxPixels, &error));
  if (image == nullptr) {
    if (error.empty()) __builtin_trap();  // a failure always says why
    return 0;
  }
  // Every pixel of the result is readable.
  const auto* bits = static_cast<const volatile uint8_t*>(image->Bits());
  const int64_t bytes = static_cast<int64_t>(image->BytesPerRow()) * image->PixelHeight();
  uint8_t sum = 0;
  for (int64_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + bits[i]);
  static_cast<void>(sum);
  return 0;
}
