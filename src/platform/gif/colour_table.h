#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A hash table from 24-bit colours (0xRRGGBB) to a 32-bit value, with open
// addressing and linear probing. The palette builder counts each colour in
// it, then replaces the counts by the colours' palette indices, so that
// remapping a frame is one look-up a pixel.
class ColourTable {
 public:
  ColourTable();

  // The value of colour, inserted as 0 when it is new.
  uint32_t& operator[](uint32_t colour);
  // The value of colour, or 0 when it is not in the table.
  uint32_t Find(uint32_t colour) const;
  size_t Size() const { return size_; }

  // Calls visit(colour, value&) for every colour, in slot order (the same
  // order for the same insertions).
  template <typename Visit>
  void ForEach(Visit&& visit) {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] != kEmpty) visit(keys_[i], values_[i]);
  }

 private:
  static constexpr uint32_t kEmpty = 0xffffffffu;  // no 24-bit colour
  size_t Slot(uint32_t colour) const;
  void Grow();

  std::vector<uint32_t> keys_;
  std::vector<uint32_t> values_;
  size_t size_ = 0;
  int shift_ = 0;
};
