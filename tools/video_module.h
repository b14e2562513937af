// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/video/video_plugin.h"

// The video back end, loaded when a run first writes a video: its table, or
// null with *error saying why it cannot be had.
const QfVideoApi* VideoModule(std::string* error);
