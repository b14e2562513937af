// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where the demo's scene, texel files and background are: the first of
// $QUILLFEN_DATA_DIR, the installed share/quillfen beside the program's
// bin/, and the source tree's assets/ the program was built from, that holds
// the demo scene. "" (the current directory) when none does.
std::string DemoFolder();

// A file of the demo: DemoFolder()/name.
std::string DemoFile(const char* name);
