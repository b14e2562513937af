// SPDX-License-Identifier: MIT
#include "scene/texture.h"

#include <cstddef>
#include <cstring>

#include "scene/vertex.h"

// Manages the memory of a texture: one texel buffer, replaced as a whole, and the points it took
// over. pixelCount follows the buffer's real size without its slack.
TextureQF::~TextureQF() {
  delete[] pixels;
  for (int i = 0; i < pointCount; ++i) delete points[i];
}

void TextureQF::SetTexture(Coord w, Coord h) {
  const int32_t count = WrapMul(w, h);
  // Returns before the delete, so an earlier buffer survives a product of 0 or less; AttachPixels
  // drops it in that case.
  if (count <= 0) return;
  delete[] pixels;
  pixels = new unsigned char[static_cast<size_t>(count) + kSlack];
  std::memset(pixels + count, 0, kSlack);
  pixelCount = count;
}

void TextureQF::AttachPixels(int32_t count) {
  delete[] pixels;
  pixels = nullptr;
  pixelCount = 0;
  if (count <= 0) return;
  pixels = new unsigned char[static_cast<size_t>(count) + kSlack]();
  pixelCount = count;
}

void TextureQF::AddVertex(VertexQF* point) {
  if (pointCount < kMaxPoints) points[pointCount++] = point;
}
