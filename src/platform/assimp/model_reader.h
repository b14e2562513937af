// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh.h"

// Model files of every format the importer library reads, into the plain
// mesh of model/mesh.h. This folder alone includes that library.

// The largest model file read unless told otherwise.
inline constexpr int64_t kDefaultMaxModelBytes = int64_t{512} << 20;

struct ModelReadOptions {
  int64_t maxBytes = kDefaultMaxModelBytes;  // refused before parsing when larger
  bool progress = false;                     // a line on stderr as parsing goes
};

// What reading found besides the mesh.
struct ModelReadReport {
  model::DropCounts drops;         // points and lines; faces are cleaned later
  std::vector<std::string> notes;  // textures that could not be used, and why
  int64_t sourceTriangles = 0;
};

// Reads the model file: triangulated, node hierarchies and instances
// flattened into one mesh in the file's own axes, texture coordinates with v = 0 at the image's top row,
// diffuse textures (external beside the file, or embedded) decoded. False with the reason in *error: the file
// cannot be read, is too large, or the library cannot make a scene of it (its own words).
bool ReadModel(const std::string& path, const ModelReadOptions& options, model::Mesh* mesh,
               ModelReadReport* report, std::string* error);

// The file name extensions the library reads, as "*.3ds;*.obj;...".
std::string ModelExtensions();
