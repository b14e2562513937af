// SPDX-License-Identifier: MIT
#pragma once

#include "scene/vertex.h"

// The placement every scene starts from when it is not fitted, the demo's:
// the registry turned by kStartTurnX degrees about x and moved by
// kStartShiftX along x, the turning lattice scaled by kStartScale. The
// viewer places scenes so (startup::PlaceScene), and the importer fits its
// models to the view it gives.
inline constexpr Coord kStartTurnX = 20;
inline constexpr Coord kStartShiftX = 60;
inline constexpr float kStartScale = 2.0f;
