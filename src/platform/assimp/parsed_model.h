// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/mesh.h"

// What the library's parse of a model hands back from the process it runs
// in: the plain mesh, each material's colour and texture as the model names
// or embeds it, and what the parse met. Made into bytes and back, the same
// binary on either side.

struct ParsedMaterialQF {
  model::Rgb color;
  std::string texture;  // the diffuse texture's name, "" for none
  bool embedded = false;
  // An embedded texture: compressed image bytes when height is 0, else
  // width x height texels of 0xAARRGGBB.
  uint32_t width = 0, height = 0;
  std::string bytes;
};

struct ParsedModelQF {
  model::Mesh mesh;  // each face's texture is its material's index, or -1
  std::vector<ParsedMaterialQF> materials;
  model::DropCounts drops;
  int64_t sourceTriangles = 0;
  std::vector<std::string> notes;   // files named and not read
  std::vector<std::string> inputs;  // files read besides the model
  std::string error;                // why no scene was made, "" when one was
};

// What the parse's process is asked: the model's name and bytes (read and
// checked already), the folder it may also read and the bytes it may read.
struct ParseRequestQF {
  std::string path;
  std::string model;
  std::string textureRoot;
  int64_t maxBytes = 0;
};

std::string Serialize(const ParseRequestQF& request);
bool Deserialize(std::string_view bytes, ParseRequestQF* request);

std::string Serialize(const ParsedModelQF& parsed);
// False when the bytes are not a whole ParsedModelQF (the parse ended early).
bool Deserialize(std::string_view bytes, ParsedModelQF* parsed);
