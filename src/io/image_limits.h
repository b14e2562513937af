// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace io {

// What one image may hold that the programs read (a background, a texture,
// a palette's picture) or make (a picture), unless an option says
// otherwise: a file of at most kMaxImageBytes, and at most kMaxImagePixels
// pixels, checked from the image's header before it is decoded.
inline constexpr int64_t kMaxImageBytes = int64_t{64} << 20;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;  // 8192 x 8192

}  // namespace io
