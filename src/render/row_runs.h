// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

// Runs of one colour along one row of the surface, stored inline: the runs
// of a small polygon's rows are a few pixels long, and a call to memset
// costs more than they do.
namespace row_runs {

// Runs this long or shorter are stored in at most two overlapping stores; a
// call costs more than they do.
constexpr int32_t kShortRun = 16;

// Stores the colour over bytes [at, at + sizeof(Word)) with one store.
template <class Word>
inline void Fill(uint8_t* at, uint8_t color) {
  const Word pattern = static_cast<Word>(static_cast<Word>(~Word{0}) / 0xFF * color);
  std::memcpy(at, &pattern, sizeof pattern);
}

// Two stores of one width, one at each end of the run, overlapping in the
// middle: the run must be at least one store long.
template <class Word>
inline void Ends(uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  Fill<Word>(row + from, color);
  Fill<Word>(row + to + 1 - static_cast<int32_t>(sizeof(Word)), color);
}

// Columns from..to of a row, from <= to, at most kShortRun of them: two
// stores of the widest size that fits. A steep edge, the commonest, crosses
// one or two columns a row and takes the first branch every time.
inline void ShortRun(uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  const int32_t length = to - from + 1;
  if (length <= 2) {
    Ends<uint8_t>(row, from, to, color);
  } else if (length <= 4) {
    Ends<uint16_t>(row, from, to, color);
  } else if (length <= 8) {
    Ends<uint32_t>(row, from, to, color);
  } else {
    Ends<uint64_t>(row, from, to, color);
  }
}

// Columns from..to (in either order, both included) of one row that lies on
// the surface, clipped to its columns 0..lastColumn as SurfaceQF::Span clips
// them.
inline void Run(int32_t lastColumn, uint8_t* row, int32_t from, int32_t to, uint8_t color) {
  if (from > to) {
    const int32_t swap = from;
    from = to;
    to = swap;
  }
  if (from < 0) from = 0;
  if (to > lastColumn) to = lastColumn;
  if (from > to) return;
  if (to - from < kShortRun) {
    ShortRun(row, from, to, color);
  } else {
    std::memset(row + from, color, static_cast<size_t>(to - from) + 1);
  }
}

}  // namespace row_runs
