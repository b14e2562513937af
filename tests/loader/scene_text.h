// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "loader/file.h"

// The loaded scene model written out one object to a line, for tests that
// compare a whole scene with what they expect. Values at their defaults
// (origin 0,0,0, angles 0,0,0, scales 1,1,1, the lattice as owner) are left
// out; lists are written in their own order, head first.
std::string SceneText(const FileQF& scene);

// A name with its control characters written as \r, \n, \t or \xNN.
std::string Escaped(const char* text);
