// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A table from 24-bit colours (0xRRGGBB) to a 32-bit value. The palette
// builder counts each colour in it, then replaces the counts by the
// colours' palette indices, so that remapping a frame is one look-up a
// pixel. While it holds up to kDenseFrom colours it is a hash table with
// open addressing and linear probing, at most half full; past that it
// becomes one value for every 24-bit colour (64 MiB and a bit for each),
// which is smaller and quicker than so large a hash table.
class ColorTableQF {
 public:
  static constexpr size_t kDenseFrom = size_t{1} << 20;

  ColorTableQF();

  // The value of colour, inserted as 0 when it is new.
  uint32_t& operator[](uint32_t color);
  // The value of colour, or 0 when it is not in the table.
  uint32_t Find(uint32_t color) const;
  size_t Size() const { return size_; }

  // Calls visit(colour, value&) for every colour, in the same order for the
  // same insertions.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    if (dense_) {
      for (uint32_t color = 0; color < kColors; ++color)
        if (Present(color)) visit(color, values_[color]);
      return;
    }
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] != kEmpty) visit(keys_[i], values_[i]);
  }

 private:
  static constexpr uint32_t kEmpty = 0xffffffffu;  // no 24-bit colour
  static constexpr uint32_t kColors = 1u << 24;

  size_t Slot(uint32_t color) const;
  void Grow();
  void BecomeDense();
  bool Present(uint32_t color) const { return (present_[color >> 6] >> (color & 63) & 1) != 0; }

  bool dense_ = false;
  std::vector<uint32_t> keys_;     // while hashed
  std::vector<uint32_t> values_;   // by slot, or by colour once dense
  std::vector<uint64_t> present_;  // once dense: a bit for each colour
  size_t size_ = 0;
  int shift_ = 0;
};
