// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "scene/fixed.h"
#include "view/scene_view.h"

// The values of a view as text, read the same way by every front end: the
// options of the viewer and of `qf render`, and the page's address.

// "#rrggbb", "rrggbb" or a colour's name (ColorNames); false when it is
// none of them.
bool ParseColor(const std::string& text, uint32_t* color);
std::string ColorNames();

// Three whole degrees "A,B,C", each in -359..359, kept as 0..359: a spin
// (about x, y and z) or start angles. False otherwise.
bool ParseDegrees(const std::string& text, Coord degrees[3]);

// "WIDTHxHEIGHT" in pixels, each side kMinPictureSide to kMaxPictureSide and
// no more than kMaxPicturePixels in all; false otherwise.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height);

// A zoom: a finite number from kLeastZoom to kMostZoom, how many times
// nearer than at the start the view looks (2: twice as near); false
// otherwise. FormatZoom writes one so that ParseZoom reads the same view
// back.
inline constexpr double kLeastZoom = 0.001;
inline constexpr double kMostZoom = 1000.0;
bool ParseZoom(const std::string& text, double* zoom);
std::string FormatZoom(double zoom);

// The options that put a view in a pose, as the viewer and `qf render` name
// them.
inline constexpr const char* kViewOption = "--view";
inline constexpr const char* kZoomOption = "--zoom";
inline constexpr const char* kTurnsOption = "--turns";
inline constexpr const char* kRedrawOption = "--redraw";

// A word as a shell reads it: as it is when it holds nothing a shell treats
// specially, else in single quotes.
std::string ShellWord(const std::string& word);

// The pose as those options: the start angles and the zoom (each when it
// is not the default), the turns, and --redraw when the last frame was drawn
// again without a turn.
std::string PoseOptionsText(const ViewPoseQF& pose);
