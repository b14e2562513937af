// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "model/mesh.h"

// Fewer triangles for a large model (meshoptimizer). This folder alone
// includes that library.

// Reduces the mesh to at most target faces, each texture's faces on their
// own so that every face keeps its texture, by edge collapses that keep the
// silhouette and the seams where colours or texture coordinates change;
// where that cannot reach the budget, by clustering vertices. Returns the
// number of faces removed.
int64_t SimplifyMesh(model::Mesh& mesh, int64_t target);
