// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// How fast the frames of an animation follow each other: frames / seconds
// frames a second, a whole number as 30 / 1 or a ratio as the 30000 / 1001
// of NTSC video.
//
// A format that counts time in whole units (a GIF's centiseconds, a WebP's
// milliseconds) gives each frame the difference of two start times, each
// rounded to the nearest unit, halves up: frame k starts at
// round(k * seconds * unitsPerSecond / frames). So the error never grows
// along the animation, N frames last N / rate seconds to the nearest unit,
// and exactly when that is a whole number of units: 30 frames a second in
// centiseconds are 3, 4, 3, 3, 4, 3, ..., and 30 of them 100.
struct FrameRateQF {
  static constexpr int32_t kMaxTerm = 1000000;

  int32_t frames = 0;
  int32_t seconds = 1;

  // Both terms 1 to kMaxTerm.
  bool IsValid() const { return frames >= 1 && frames <= kMaxTerm && seconds >= 1 && seconds <= kMaxTerm; }

  // When frame starts, in units of 1 / unitsPerSecond seconds (at most 1000
  // a second, for frames below 2^31). For a valid rate.
  int64_t Start(int64_t frame, int64_t unitsPerSecond) const {
    return (2 * frame * seconds * unitsPerSecond + frames) / (2 * int64_t{frames});
  }
  // How long frame shows, in the same units.
  int64_t Duration(int64_t frame, int64_t unitsPerSecond) const {
    return Start(frame + 1, unitsPerSecond) - Start(frame, unitsPerSecond);
  }
};
