// SPDX-License-Identifier: MIT
#include "view/turntable.h"

namespace {

// Derives a whole-degree step that closes one revolution, from a given frame count or from the
// spin about y, and refuses with a list of the divisors when none fits.
constexpr int kRevolution = 360;

}  // namespace

std::string TurntableCounts() {
  std::string counts;
  for (int n = 1; n <= kRevolution; ++n) {
    if (kRevolution % n != 0) continue;
    if (!counts.empty()) counts += ", ";
    counts += std::to_string(n);
  }
  return counts;
}

bool MakeTurntable(int frames, Coord spinY, TurntableQF* table, std::string* why) {
  // A spin about y of more than half a turn turns the other way.
  const int degrees = spinY % kRevolution;
  // A spin of 350 is 10 degrees backward. With a count given, the spin decides only the direction,
  // and a spin of 0 goes forward.
  const bool backward = degrees > kRevolution / 2;
  const int magnitude = backward ? kRevolution - degrees : degrees;
  if (frames == 0) {
    if (magnitude == 0) {
      *why = "the spin turns nothing about y; give the frames (--turntable N) or a spin about y";
      return false;
    }
    if (kRevolution % magnitude != 0) {
      *why = "the spin's " + std::to_string(magnitude) +
             " degrees about y do not go round in whole frames; " + "give --turntable N with N one of " +
             TurntableCounts();
      return false;
    }
    // A magnitude of 10 gives 36 frames.
    frames = kRevolution / magnitude;
  }
  if (frames < 1 || frames > kRevolution || kRevolution % frames != 0) {
    *why = std::to_string(frames) + " frames do not go round in whole degrees; N must be one of " +
           TurntableCounts();
    return false;
  }
  const int step = kRevolution / frames;
  table->frames = frames;
  // Backward steps are stored as their complement: 36 frames make a step of 10, kept as 350.
  table->step = static_cast<Coord>(backward ? (kRevolution - step) % kRevolution : step);
  return true;
}
