// SPDX-License-Identifier: MIT
#pragma once

// QuillFen's frames in a program of one's own: open a scene (a file, text,
// the demo or an imported model), render pictures of it or turn a view of
// it, and read what its load passed over. docs/library.md tells the whole
// of it.
#include "quillfen/error.h"
#include "quillfen/image.h"
#include "quillfen/options.h"
#include "quillfen/scene.h"
#include "quillfen/version.h"
