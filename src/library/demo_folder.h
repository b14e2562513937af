// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace library {

// The folder of the demo's files: $QUILLFEN_DATA_DIR when it holds them,
// else share/quillfen in the nearest folder above the file the library's
// code is in (libquillfen.so in lib/, the Python module deeper, a build
// tree's copy of the installed layout) that holds them; "" when none does.
std::string DemoFolder();

}  // namespace library
