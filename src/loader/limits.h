// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "io/image_limits.h"

// What reading a scene may read and allocate. A scene file is text a person
// writes, a texel file a few kilobytes, a background a photograph; a file
// far past any of these is a mistake or an attack, and is refused before it
// costs the machine its memory. The limits decide only what is read and
// allocated: the scene model's own fields (a texture's width and height, its
// points) are whatever the file says.
//
// Each limit has a default, an option that raises it (the programs add them
// with AddLimitOptions, src/app/limit_options.h) and a message that names
// both when it is hit.
struct LoadLimitsQF {
  // A scene file of more bytes is not read at all.
  static constexpr int64_t kSceneBytes = int64_t{256} << 20;
  // A texture wider or higher than this many texels (either sign) does not
  // read its texel file: it is left as a texture whose file cannot be opened.
  static constexpr int32_t kTextureSide = 4096;
  // The texels every texture of one scene holds together, in bytes; a texel
  // file that would bring them past it is not read.
  static constexpr int64_t kTexelBudget = int64_t{256} << 20;
  // The memory the records a scene file makes may take together - a
  // lattice's tables, a triangle's clip polygon - in bytes: a few bytes of
  // file can ask for kilobytes, so a file far below its size limit could
  // otherwise ask for more memory than the machine has. The record that
  // would pass it ends the load.
  static constexpr int64_t kRecordBytes = int64_t{2} << 30;
  // The background image: its file size, and the pixels it may declare
  // (checked from its header, before decoding).
  static constexpr int64_t kBackgroundBytes = io::kMaxImageBytes;
  static constexpr int64_t kBackgroundPixels = io::kMaxImagePixels;

  // The options that raise them, for the messages that name them.
  static constexpr const char* kSceneBytesOption = "--max-scene-size";
  static constexpr const char* kTextureSideOption = "--max-texture-size";
  static constexpr const char* kTexelBudgetOption = "--texel-budget";
  static constexpr const char* kRecordBytesOption = "--max-scene-memory";
  static constexpr const char* kBackgroundBytesOption = "--max-background-size";
  static constexpr const char* kBackgroundPixelsOption = "--max-background-pixels";

  // No texture side reaches this, so it stands for no limit on the side.
  static constexpr int32_t kAnySide = 32768;

  int64_t sceneBytes = kSceneBytes;
  int32_t textureSide = kTextureSide;
  int64_t texelBudget = kTexelBudget;
  int64_t recordBytes = kRecordBytes;
  int64_t backgroundBytes = kBackgroundBytes;
  int64_t backgroundPixels = kBackgroundPixels;

  // Limits that let every file the format can describe through: what the
  // loader did before it had limits.
  static LoadLimitsQF None() {
    LoadLimitsQF none;
    none.sceneBytes = INT64_MAX;
    none.textureSide = kAnySide;
    none.texelBudget = INT64_MAX;
    none.recordBytes = INT64_MAX;
    none.backgroundBytes = INT64_MAX;
    none.backgroundPixels = INT64_MAX;
    return none;
  }
};
