// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/color_map.h"
#include "kit/locker.h"
#include "kit/rect.h"

enum color_space : uint32_t { B_NO_COLOR_SPACE = 0, B_CMAP8 = 4, B_RGB32 = 8 };

class BView;

// An off-screen bitmap: contiguous pixel memory, row by row from the top,
// rows without padding. B_CMAP8 holds one byte per pixel, an index into the
// system colour map (color_map.h); B_RGB32 one 32-bit word.
// A bitmap that accepts views draws what its child views draw. New pixels
// are 0.
class BBitmap {
 public:
  // The widest and tallest bitmap made: bounds past it make an invalid one.
  static constexpr int32_t kMaxSide = 1 << 14;

  BBitmap(BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
  ~BBitmap();  // deletes the views still attached
  BBitmap(const BBitmap&) = delete;
  BBitmap& operator=(const BBitmap&) = delete;

  // False when the bounds are empty or the colour space is not one of the two.
  bool IsValid() const { return bytesPerRow_ > 0 && height_ > 0; }

  void* Bits() { return words_.get(); }
  const void* Bits() const { return words_.get(); }
  int32_t BytesPerRow() const { return bytesPerRow_; }
  int32_t BitsLength() const { return bytesPerRow_ * height_; }
  BRect Bounds() const { return bounds_; }
  color_space ColorSpace() const { return space_; }
  int32_t PixelWidth() const { return width_; }
  int32_t PixelHeight() const { return height_; }

  // A drawing view is attached to one bitmap at most; AddChild takes it off
  // the bitmap it had.
  void AddChild(BView* view);
  bool RemoveChild(BView* view);

  // What the pixels of a B_CMAP8 bitmap show when it is drawn into a
  // 32-bit one: the system colour map (color_map.h) unless another is set.
  // The map is not owned and must outlive the bitmap or be set back.
  const std::array<uint32_t, 256>& ColorMap() const { return *colorMap_; }
  void SetColorMap(const std::array<uint32_t, 256>* map) {
    colorMap_ = map != nullptr ? map : &kSystemColorMap;
  }

  bool Lock() { return locker_.Lock(); }
  void Unlock() { locker_.Unlock(); }
  bool IsLocked() const { return locker_.IsLocked(); }

 private:
  BRect bounds_;
  color_space space_;
  bool acceptsViews_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bytesPerRow_ = 0;
  std::unique_ptr<uint32_t[]> words_;
  std::vector<BView*> children_;
  BLocker locker_;
  const std::array<uint32_t, 256>* colorMap_ = &kSystemColorMap;
};
