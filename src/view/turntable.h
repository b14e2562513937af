// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "scene/fixed.h"

// A turntable: the turning lattices go once round the vertical axis in a
// whole number of frames of whole degrees each, and nothing else turns, so
// that the frame after the last leads back into the first.
struct TurntableQF {
  int frames = 0;  // a divisor of 360
  Coord step = 0;  // degrees about y a turn, 0..359 as a spin holds them
};

// The turntable of `frames` frames (0: as many as the spin's step about y
// takes to go round once), turning the way that step turns. False with
// *why when the count does not divide 360 (the message lists those that
// do) or there is no step about y to take it from.
bool MakeTurntable(int frames, Coord spinY, TurntableQF* table, std::string* why);

// The frame counts a turntable can have: the divisors of 360, as text.
std::string TurntableCounts();
