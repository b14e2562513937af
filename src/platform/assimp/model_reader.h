// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh.h"

// Model files of every format the importer library reads, into the plain
// mesh of model/mesh.h. This folder alone includes that library.

// The largest model file read unless told otherwise; the files it names
// (a material library, buffers, an archive's entries) are held to as much
// again, in all.
inline constexpr int64_t kDefaultMaxModelBytes = int64_t{512} << 20;

struct ModelReadOptionsQF {
  int64_t maxBytes = kDefaultMaxModelBytes;  // refused before parsing when larger
  bool progress = false;                     // a line on stderr as parsing goes
  std::string textureRoot;                   // a folder the model may read besides its own
  double parseSeconds = 0;                   // the library's parse is ended past this; 0 for no limit
  bool keepParseProcess = false;             // the parse's process waits for the next model
  // Starts the progress line ("qf import: FILE: ").
  std::string messagePrefix;
};

// What reading found besides the mesh.
struct ModelReadReportQF {
  model::DropCounts drops;          // points and lines; faces are cleaned later
  std::vector<std::string> notes;   // files not read, textures left out or found by a fallback
  std::vector<std::string> inputs;  // every file read besides the model
  int texturesFound = 0;            // by a fallback
  int64_t sourceTriangles = 0;
};

// Reads the model file: parsed by the library in a process of its own
// (parse_child.h), on a stack of its own (parse_thread.h), triangulated, node hierarchies and instances
// flattened into one mesh in the file's own axes, texture coordinates with v = 0 at the image's top row,
// diffuse textures (external and in the model's reach, or embedded) decoded. False with the reason in *error:
// the file cannot be read, is too large, declares more than it holds, or the library cannot make a scene
// of it (what is known of why, and the library's own words).
bool ReadModel(const std::string& path, const ModelReadOptionsQF& options, model::Mesh* mesh,
               ModelReadReportQF* report, std::string* error);

// The file name extensions the library reads, as "*.3ds;*.obj;...".
std::string ModelExtensions();
