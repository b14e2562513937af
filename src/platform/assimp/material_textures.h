// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/image_limits.h"
#include "model/mesh.h"
#include "model/texture_path.h"
#include "platform/assimp/parsed_model.h"

struct aiScene;

// The most pixels one texture may declare, the largest texture file read,
// and the most pixels all the textures of one import decode together: a
// model that names one large image in many spellings, or many images, stops
// there, and the textures past it are left out with a note.
inline constexpr int64_t kMaxTexturePixels = io::kMaxImagePixels;
inline constexpr int64_t kMaxTextureBytes = io::kMaxImageBytes;
inline constexpr int64_t kDecodedTexturePixels = 2 * io::kMaxImagePixels;

// Each material of the library's scene: its colour (the base colour, else
// the diffuse one), the name of its diffuse texture, and the texture's bytes
// when the model embeds it (none past kMaxTexturePixels of texels).
std::vector<ParsedMaterialQF> ReadMaterials(const aiScene& scene);

struct TextureNotesQF {
  std::vector<std::string> notes;  // "texture NAME left out: why" and "texture NAME read as FILE (how)"
  std::vector<std::string> files;  // every texture file read, for the run's input check
  int found = 0;                   // textures found by a fallback
};

// Decodes each material's texture: embedded, or a file the model may reach
// found as texture_path.h says, each file decoded once however it is
// spelled, within kDecodedTexturePixels in all. The images go to
// mesh->textures; the index of each material's image (-1 for none) is
// returned.
std::vector<int32_t> DecodeTextures(const std::vector<ParsedMaterialQF>& materials, const model::Reach& reach,
                                    model::Mesh* mesh, TextureNotesQF* notes);
