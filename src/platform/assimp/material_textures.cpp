// SPDX-License-Identifier: MIT
#include "platform/assimp/material_textures.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "io/input_file.h"
#include "platform/translation/translation_utils.h"

namespace {

// Turns the library's materials into plain ones, and then their texture names into decoded images
// in the mesh. ReadMaterials copies colours, names and embedded bytes out of the scene, so that
// DecodeTextures can run later without it. DecodeTextures passes every image through one Decoder,
// which adds up the pixels spent, and remembers results by name and by file identity. A texture
// that cannot be had ends as index -1 with a note, and the other materials go on.
model::Image FromBitmap(const BBitmap& bitmap) {
  model::Image image;
  const BRect bounds = bitmap.Bounds();
  // A BRect's width is the distance between its first and last pixel, so a bitmap 64 pixels wide
  // reports 63.
  image.width = static_cast<int>(bounds.Width()) + 1;
  image.height = static_cast<int>(bounds.Height()) + 1;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  const auto* bytes = static_cast<const unsigned char*>(bitmap.Bits());
  for (int y = 0; y < image.height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * bitmap.BytesPerRow());
    // Copied row by row, since a bitmap's rows may be padded beyond width times four bytes while
    // the image's are packed.
    std::copy_n(row, image.width, image.pixels.data() + static_cast<size_t>(y) * image.width);
  }
  return image;
}

// The decoding of one import's textures, within its budget of pixels.
class Decoder {
 public:
  // The most pixels the next image may have.
  int64_t Allowed() const { return std::min(kMaxTexturePixels, kDecodedTexturePixels - used_); }

  bool FromBytes(const void* data, size_t size, model::Image* image, std::string* why) {
    // Kept from before the decoding, so that the message below speaks of the limit this image was
    // held to.
    const int64_t allowed = Allowed();
    const std::unique_ptr<BBitmap> bitmap(DecodeTexture(data, size, allowed, why));
    if (!bitmap) {
      // The budget is mentioned only when earlier textures lowered the limit and the reason is
      // about declared size; rfind from 0 tests for a prefix.
      if (allowed < kMaxTexturePixels && why->rfind("declares", 0) == 0) *why += PastBudget();
      return false;
    }
    *image = FromBitmap(*bitmap);
    // Only a decoded image is charged; one that fails leaves the budget as it was.
    used_ += int64_t{image->width} * image->height;
    return true;
  }

  // An embedded texture: compressed bytes (PNG, JPEG, TGA...) or raw texels.
  bool Embedded(const ParsedMaterialQF& texture, model::Image* image, std::string* why) {
    // A height of zero marks compressed bytes, whose real size only the decoder can tell.
    if (texture.height == 0) return FromBytes(texture.bytes.data(), texture.bytes.size(), image, why);
    const int64_t pixels = int64_t{texture.width} * texture.height;
    if (pixels > Allowed()) {
      *why = "declares " + std::to_string(texture.width) + " x " + std::to_string(texture.height) +
             " pixels, more than the limit of " + std::to_string(Allowed()) + " pixels";
      if (Allowed() < kMaxTexturePixels) *why += PastBudget();
      return false;
    }
    image->width = static_cast<int>(texture.width);
    image->height = static_cast<int>(texture.height);
    image->pixels.resize(static_cast<size_t>(pixels));
    // Copies no more than either side holds; pixels that the bytes do not reach stay zero from the
    // resize.
    std::memcpy(image->pixels.data(), texture.bytes.data(),
                std::min(texture.bytes.size(), image->pixels.size() * sizeof(uint32_t)));
    used_ += pixels;
    return true;
  }

 private:
  static std::string PastBudget() {
    return " (what is left of the " + std::to_string(kDecodedTexturePixels) +
           " pixels that the textures of one import may decode to)";
  }
  // Pixels decoded so far by this import. The budget is twice the limit for one image, so two
  // images of the largest size leave Allowed() at 0.
  int64_t used_ = 0;
};

// Where each texture came from, so that a file named twice is decoded once.
using FileIdentity = std::pair<uint64_t, uint64_t>;

}  // namespace

std::vector<ParsedMaterialQF> ReadMaterials(const aiScene& scene) {
  // One entry for each material, in the scene's order: faces and DecodeTextures refer to materials
  // by this index.
  std::vector<ParsedMaterialQF> materials(scene.mNumMaterials);
  for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
    const aiMaterial& material = *scene.mMaterials[m];
    ParsedMaterialQF& out = materials[m];
    // White stays when the material has neither a base colour nor a diffuse one.
    aiColor4D color(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS) material.Get(AI_MATKEY_COLOR_DIFFUSE, color);
    out.color = model::Rgb{color.r, color.g, color.b};
    aiString name;
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS) {
      continue;
    }
    out.texture = name.C_Str();
    const aiTexture* embedded = out.texture.empty() ? nullptr : scene.GetEmbeddedTexture(name.C_Str());
    if (embedded == nullptr) continue;
    out.embedded = true;
    // The size is kept even when the texels are too many to copy, so that Decoder::Embedded can
    // refuse the texture by its numbers.
    out.width = embedded->mWidth;
    out.height = embedded->mHeight;
    if (embedded->mHeight == 0) {
      // With a height of zero the library's mWidth is a count of bytes and pcData holds the
      // compressed file, not texels.
      out.bytes.assign(reinterpret_cast<const char*>(embedded->pcData), embedded->mWidth);
    } else if (int64_t{embedded->mWidth} * embedded->mHeight <= kMaxTexturePixels) {
      // As 0xAARRGGBB words, opaque.
      std::vector<uint32_t> texels(static_cast<size_t>(embedded->mWidth) * embedded->mHeight);
      for (size_t i = 0; i < texels.size(); ++i) {
        const aiTexel& t = embedded->pcData[i];
        // Red 0x12, green 0x34 and blue 0x56 give 0xff123456; the texel's own alpha is dropped.
        texels[i] = 0xff000000u | uint32_t{t.r} << 16 | uint32_t{t.g} << 8 | t.b;
      }
      out.bytes.assign(reinterpret_cast<const char*>(texels.data()), texels.size() * sizeof(uint32_t));
    }
  }
  return materials;
}

std::vector<int32_t> DecodeTextures(const std::vector<ParsedMaterialQF>& materials, const model::Reach& reach,
                                    model::Mesh* mesh, TextureNotesQF* notes) {
  std::vector<int32_t> textures(materials.size(), -1);
  Decoder decoder;
  std::map<std::string, int32_t> byName;
  std::map<FileIdentity, int32_t> byFile;
  // Moves the image into the mesh and returns its index there, which is what both maps store.
  const auto keep = [&](model::Image image) {
    mesh->textures.push_back(std::move(image));
    return static_cast<int32_t>(mesh->textures.size() - 1);
  };
  for (size_t m = 0; m < materials.size(); ++m) {
    const ParsedMaterialQF& material = materials[m];
    const std::string& key = material.texture;
    if (key.empty()) continue;
    // Failures are remembered as well, as -1, so a texture that many materials name is tried once
    // and noted once.
    if (auto found = byName.find(key); found != byName.end()) {
      textures[m] = found->second;
      continue;
    }
    int32_t index = -1;
    model::Image image;
    std::string why;
    if (material.embedded) {
      if (decoder.Embedded(material, &image, &why)) index = keep(std::move(image));
    } else if (const model::TextureFile file = model::FindTexture(key, reach); file.path.empty()) {
      why = file.error;
    } else {
      io::InputFile input;
      std::vector<unsigned char> bytes;
      if (!input.Open(file.path.c_str(), kMaxTextureBytes) || !input.ReadAll(&bytes)) {
        why = file.path + ": " + input.Error();
      } else {
        notes->files.push_back(file.path);
        const FileIdentity identity{input.Device(), input.Inode()};
        // The device and inode are known only once the file is open, so another spelling of a file
        // is read again but not decoded or charged again.
        if (const auto same = byFile.find(identity); same != byFile.end()) {
          index = same->second;
        } else if (decoder.FromBytes(bytes.data(), bytes.size(), &image, &why)) {
          index = keep(std::move(image));
          // Only successes are kept by identity; a file that failed is tried again under another
          // name and noted under that one too.
          byFile.emplace(identity, index);
        } else {
          // The path goes in front only now, because FromBytes looks for "declares" at the very
          // start of the reason.
          why.insert(0, file.path + ": ");
        }
      }
      // Said only for a texture that was really used; one that failed gets the note below instead.
      if (index >= 0 && !file.fallback.empty()) {
        notes->notes.push_back("texture " + key + " read as " + file.path + " (" + file.fallback + ")");
        ++notes->found;
      }
    }
    if (index < 0) {
      std::string note = "texture ";
      note += key;
      note += " left out: ";
      note += why;
      notes->notes.push_back(std::move(note));
    }
    byName.emplace(key, index);
    textures[m] = index;
  }
  return textures;
}
