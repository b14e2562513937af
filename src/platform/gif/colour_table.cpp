// SPDX-License-Identifier: MIT
#include "platform/gif/colour_table.h"

namespace {
// Maps colours to values, first by hashing and then, past a size limit, by using the colour itself
// as the index. Keys and values share slot numbers until that one-way switch, after which a bit
// set records which colours were inserted. Only inserting a new colour changes the layout.
constexpr int kInitialBits = 10;
}

ColourTable::ColourTable()
    : keys_(size_t{1} << kInitialBits, kEmpty),
      values_(size_t{1} << kInitialBits, 0),
      shift_(32 - kInitialBits) {}

// Fibonacci hashing: the top bits of the colour times 2^32 / phi.
size_t ColourTable::Slot(uint32_t colour) const {
  return static_cast<size_t>((colour * 0x9e3779b1u) >> shift_);
}

// The reference lasts only until a new colour is inserted, since that may replace values_.
uint32_t& ColourTable::operator[](uint32_t colour) {
  if (dense_) {
    uint64_t& word = present_[colour >> 6];
    const uint64_t bit = uint64_t{1} << (colour & 63);
    if ((word & bit) == 0) {
      word |= bit;
      ++size_;
    }
    return values_[colour];
  }
  const size_t mask = keys_.size() - 1;
  size_t slot = Slot(colour);
  while (keys_[slot] != kEmpty) {
    if (keys_[slot] == colour) return values_[slot];
    slot = (slot + 1) & mask;
  }
  // With 1024 slots the 513th colour gets here, as 2 * 513 > 1024. The free slots are also what
  // ends every probe loop.
  if (2 * (size_ + 1) > keys_.size()) {  // at most half full
    if (size_ + 1 > kDenseFrom) {
      BecomeDense();
    } else {
      Grow();
    }
    // slot belongs to the old layout, so the look-up starts again.
    return (*this)[colour];
  }
  keys_[slot] = colour;
  values_[slot] = 0;
  ++size_;
  return values_[slot];
}

uint32_t ColourTable::Find(uint32_t colour) const {
  // Absent colours hold 0 here, so present_ need not be read.
  if (dense_) return values_[colour & (kColours - 1)];
  const size_t mask = keys_.size() - 1;
  size_t slot = Slot(colour);
  while (keys_[slot] != kEmpty) {
    if (keys_[slot] == colour) return values_[slot];
    slot = (slot + 1) & mask;
  }
  return 0;
}

void ColourTable::Grow() {
  std::vector<uint32_t> keys(keys_.size() * 2, kEmpty);
  std::vector<uint32_t> values(values_.size() * 2, 0);
  keys.swap(keys_);
  values.swap(values_);
  // Must precede the rehash: 2048 slots need 11 hash bits, a shift of 21 instead of 22.
  --shift_;
  const size_t mask = keys_.size() - 1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kEmpty) continue;
    // The old keys are distinct, so finding a free slot is enough.
    size_t slot = Slot(keys[i]);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & mask;
    keys_[slot] = keys[i];
    values_[slot] = values[i];
  }
}

void ColourTable::BecomeDense() {
  std::vector<uint32_t> values(kColours, 0);
  present_.assign(kColours / 64, 0);
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == kEmpty) continue;
    values[keys_[i]] = values_[i];
    present_[keys_[i] >> 6] |= uint64_t{1} << (keys_[i] & 63);
  }
  values_.swap(values);
  // Swapping with a temporary releases the memory, which clear() would keep.
  std::vector<uint32_t>().swap(keys_);
  dense_ = true;
}
