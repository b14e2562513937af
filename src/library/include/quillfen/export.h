// SPDX-License-Identifier: MIT
#pragma once

// What the shared library exports: the public API alone, everything else
// of it hidden. A program linking the static library sees the same names.
#define QUILLFEN_API __attribute__((visibility("default")))
