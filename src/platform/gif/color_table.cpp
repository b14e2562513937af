// SPDX-License-Identifier: MIT
#include "platform/gif/color_table.h"

namespace {
// Maps colours to 32-bit values, first by hashing with linear probing, then, past kDenseFrom
// colours, in an array indexed by the colour itself. The hash table's size is a power of two and
// at most half its slots are filled, so a probe always meets an empty one. A new colour starts at
// 0, and Find gives 0 for an absent one.
constexpr int kInitialBits = 10;
}

ColorTableQF::ColorTableQF()
    : keys_(size_t{1} << kInitialBits, kEmpty),
      values_(size_t{1} << kInitialBits, 0),
      shift_(32 - kInitialBits) {}

// Fibonacci hashing: the top bits of the colour times 2^32 / phi.
size_t ColorTableQF::Slot(uint32_t color) const {
  // The product wraps at 32 bits; with a shift of 22, colour 1 lands in slot 632 of 1024.
  return static_cast<size_t>((color * 0x9e3779b1u) >> shift_);
}

// Adding a colour may replace the arrays, so a reference returned earlier must not be kept across
// it.
uint32_t& ColorTableQF::operator[](uint32_t color) {
  if (dense_) {
    // One bit a colour, 64 to a word: colour 130 is bit 2 of word 2.
    uint64_t& word = present_[color >> 6];
    const uint64_t bit = uint64_t{1} << (color & 63);
    if ((word & bit) == 0) {
      word |= bit;
      ++size_;
    }
    return values_[color];
  }
  const size_t mask = keys_.size() - 1;
  size_t slot = Slot(color);
  while (keys_[slot] != kEmpty) {
    if (keys_[slot] == color) return values_[slot];
    slot = (slot + 1) & mask;
  }
  if (2 * (size_ + 1) > keys_.size()) {  // at most half full
    if (size_ + 1 > kDenseFrom) {
      BecomeDense();
    } else {
      Grow();
    }
    // The slot found above belongs to the old layout, so the search starts over.
    return (*this)[color];
  }
  keys_[slot] = color;
  values_[slot] = 0;
  ++size_;
  return values_[slot];
}

uint32_t ColorTableQF::Find(uint32_t color) const {
  if (dense_) return values_[color & (kColors - 1)];
  const size_t mask = keys_.size() - 1;
  size_t slot = Slot(color);
  while (keys_[slot] != kEmpty) {
    if (keys_[slot] == color) return values_[slot];
    slot = (slot + 1) & mask;
  }
  return 0;
}

void ColorTableQF::Grow() {
  std::vector<uint32_t> keys(keys_.size() * 2, kEmpty);
  std::vector<uint32_t> values(values_.size() * 2, 0);
  keys.swap(keys_);
  values.swap(values_);
  // Must come before the rehash, as Slot then yields one more bit for the doubled table.
  --shift_;
  const size_t mask = keys_.size() - 1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kEmpty) continue;
    size_t slot = Slot(keys[i]);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & mask;
    keys_[slot] = keys[i];
    values_[slot] = values[i];
  }
}

void ColorTableQF::BecomeDense() {
  std::vector<uint32_t> values(kColors, 0);
  present_.assign(kColors / 64, 0);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == kEmpty) continue;
    values[keys_[i]] = values_[i];
    present_[keys_[i] >> 6] |= uint64_t{1} << (keys_[i] & 63);
  }
  values_.swap(values);
  // Swapping with an empty vector frees the keys' memory, which clear would keep.
  std::vector<uint32_t>().swap(keys_);
  dense_ = true;
}
