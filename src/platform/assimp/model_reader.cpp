// SPDX-License-Identifier: MIT
#include "platform/assimp/model_reader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "io/input_file.h"
#include "io/interrupt.h"
#include "platform/assimp/ply_counts.h"
#include "platform/translation/translation_utils.h"

namespace {

// The most pixels a model's texture may declare, and the largest texture
// file read.
constexpr int64_t kMaxTexturePixels = int64_t{1} << 26;
constexpr int64_t kMaxTextureBytes = int64_t{64} << 20;

// Stops the parse when the program is asked to quit, and says how far it
// has come when asked to.
class Progress : public Assimp::ProgressHandler {
 public:
  explicit Progress(bool show) : show_(show) {}
  bool Update(float percentage) override {
    if (show_ && percentage >= 0) {
      const int step = static_cast<int>(percentage * 10);
      if (step != last_) {
        last_ = step;
        std::fprintf(stderr, "\rqf import: reading %3d%%", step * 10);
        if (step >= 10) std::fputc('\n', stderr);
      }
    }
    return !io::InterruptRequested();
  }

 private:
  bool show_;
  int last_ = -1;
};

model::Image FromBitmap(const BBitmap& bitmap) {
  model::Image image;
  const BRect bounds = bitmap.Bounds();
  image.width = static_cast<int>(bounds.Width()) + 1;
  image.height = static_cast<int>(bounds.Height()) + 1;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  const auto* bytes = static_cast<const unsigned char*>(bitmap.Bits());
  for (int y = 0; y < image.height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * bitmap.BytesPerRow());
    for (int x = 0; x < image.width; ++x) image.pixels[static_cast<size_t>(y) * image.width + x] = row[x];
  }
  return image;
}

// An embedded texture: compressed bytes (PNG, JPEG) or raw texels.
bool EmbeddedImage(const aiTexture& texture, model::Image* image, std::string* error) {
  if (texture.mHeight == 0) {
    std::unique_ptr<BBitmap> bitmap(DecodeImage(texture.pcData, texture.mWidth, kMaxTexturePixels, error));
    if (!bitmap) return false;
    *image = FromBitmap(*bitmap);
    return true;
  }
  if (int64_t{texture.mWidth} * texture.mHeight > kMaxTexturePixels) {
    *error = "too many pixels";
    return false;
  }
  image->width = static_cast<int>(texture.mWidth);
  image->height = static_cast<int>(texture.mHeight);
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    const aiTexel& t = texture.pcData[i];
    image->pixels[i] = 0xff000000u | uint32_t{t.r} << 16 | uint32_t{t.g} << 8 | t.b;
  }
  return true;
}

// What the library's own loaders leave unchecked, dropped before any step
// works on it: faces of no corners or with a corner beyond their mesh's
// vertices (counted), and meshes with no vertices or, once those are gone,
// no faces (nodes' references renumbered).
void DropInvalid(aiScene* scene, model::DropCounts* drops) {
  std::vector<unsigned> renumber(scene->mNumMeshes, UINT_MAX);
  unsigned kept = 0;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    aiMesh* mesh = scene->mMeshes[i];
    const bool hasVertices = mesh != nullptr && mesh->mNumVertices > 0 && mesh->mVertices != nullptr;
    unsigned faces = 0;
    if (mesh != nullptr && mesh->mFaces != nullptr) {
      unsigned types = 0;
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        aiFace& face = mesh->mFaces[f];
        bool inside = hasVertices && face.mIndices != nullptr;
        for (unsigned k = 0; inside && k < face.mNumIndices; ++k)
          inside = face.mIndices[k] < mesh->mNumVertices;
        if (face.mNumIndices == 0 || face.mIndices == nullptr) {
          ++drops->degenerate;
          continue;
        }
        if (!inside) {
          ++drops->badIndices;
          continue;
        }
        types |= face.mNumIndices == 1   ? aiPrimitiveType_POINT
                 : face.mNumIndices == 2 ? aiPrimitiveType_LINE
                 : face.mNumIndices == 3 ? aiPrimitiveType_TRIANGLE
                                         : aiPrimitiveType_POLYGON;
        if (faces != f) {
          std::swap(mesh->mFaces[faces].mNumIndices, face.mNumIndices);
          std::swap(mesh->mFaces[faces].mIndices, face.mIndices);
        }
        ++faces;
      }
      mesh->mNumFaces =
          faces;  // the array keeps its length; the faces past the count own nothing or the dropped
      mesh->mPrimitiveTypes = types;
    }
    if (!hasVertices || faces == 0) {
      delete mesh;
      continue;
    }
    renumber[i] = kept;
    scene->mMeshes[kept++] = mesh;
  }
  scene->mNumMeshes = kept;
  if (kept == 0) {
    delete[] scene->mMeshes;
    scene->mMeshes = nullptr;
  }
  std::vector<aiNode*> nodes{scene->mRootNode};
  while (!nodes.empty()) {
    aiNode* node = nodes.back();
    nodes.pop_back();
    if (node == nullptr) continue;
    unsigned n = 0;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      const unsigned index = node->mMeshes[m];
      if (index < renumber.size() && renumber[index] != UINT_MAX) node->mMeshes[n++] = renumber[index];
    }
    node->mNumMeshes = n;
    for (unsigned c = 0; c < node->mNumChildren; ++c) nodes.push_back(node->mChildren[c]);
  }
}

bool IsLinearFormat(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".gltf" || extension == ".glb";
}

}  // namespace

std::string ModelExtensions() {
  Assimp::Importer importer;
  std::string list;
  importer.GetExtensionList(list);
  return list;
}

bool ReadModel(const std::string& path, const ModelReadOptions& options, model::Mesh* mesh,
               ModelReadReport* report, std::string* error) {
  // The size is checked, and the file known to be a regular one, before the
  // library parses a byte.
  {
    io::InputFile file;
    if (!file.Open(path.c_str(), options.maxBytes)) {
      *error = file.Error();
      if (file.GetStatus() == io::InputFile::kTooLarge) *error += " (--max-size raises the limit)";
      return false;
    }
    if (!CheckPlyHeader(file, error)) return false;
  }
  Assimp::Importer importer;
  importer.SetProgressHandler(new Progress(options.progress));  // the importer owns it
  // The file is read with no step at all, and what the library's steps
  // cannot take (empty faces, indices beyond the mesh) is dropped first;
  // its validation then refuses whatever else is out of shape before any
  // step works on the scene. Points and lines are kept by the triangulation
  // so that they can be counted; degenerate faces are counted and dropped
  // by the cleaning after. Identical vertices are joined after too
  // (model::JoinIdenticalVertices): the library's own joining takes some
  // ten times the model's size in memory.
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene != nullptr) DropInvalid(const_cast<aiScene*>(scene), &report->drops);
  // Flattening refuses a scene without meshes; that one has nothing to
  // draw, which the caller says.
  if (scene != nullptr && scene->mNumMeshes > 0) {
    scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                         aiProcess_FlipUVs);
    if (scene != nullptr) scene = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
  }
  if (io::InterruptRequested()) {
    *error = "interrupted";
    return false;
  }
  if (scene == nullptr) {
    *error = importer.GetErrorString();
    if (error->empty()) *error = "cannot be read as a model";
    // The library's words may quote the file at length, line breaks and
    // all: one line of them, cut short.
    for (char& c : *error) c = std::iscntrl(static_cast<unsigned char>(c)) != 0 ? ' ' : c;
    if (error->size() > 200) error->replace(197, std::string::npos, "...");
    // A count the header checks cannot reach (a list's own length, say)
    // can ask for more memory than there is.
    if (error->find("bad_alloc") != std::string::npos)
      *error = "cannot be read: it asks for more memory than there is (" + *error + ")";
    return false;
  }

  *mesh = model::Mesh{};
  mesh->linearColors = IsLinearFormat(path);
  mesh->tintTextures = mesh->linearColors;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();

  // Each material's colour and texture, the texture decoded once.
  std::map<std::string, int32_t> textureByName;
  std::vector<model::Rgb> materialColor(scene->mNumMaterials);
  std::vector<int32_t> materialTexture(scene->mNumMaterials, -1);
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    const aiMaterial& material = *scene->mMaterials[m];
    aiColor4D color(1, 1, 1, 1);
    if (material.Get(AI_MATKEY_BASE_COLOR, color) != AI_SUCCESS) material.Get(AI_MATKEY_COLOR_DIFFUSE, color);
    materialColor[m] = model::Rgb{color.r, color.g, color.b};
    aiString name;
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &name) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &name) != AI_SUCCESS) {
      continue;
    }
    const std::string key = name.C_Str();
    if (key.empty()) continue;
    if (auto found = textureByName.find(key); found != textureByName.end()) {
      materialTexture[m] = found->second;
      continue;
    }
    model::Image image;
    std::string why;
    bool ok = false;
    if (const aiTexture* embedded = scene->GetEmbeddedTexture(name.C_Str())) {
      ok = EmbeddedImage(*embedded, &image, &why);
    } else {
      const std::string file = (folder / key).string();
      std::unique_ptr<BBitmap> bitmap(ReadImageFile(file.c_str(), kMaxTextureBytes, kMaxTexturePixels, &why));
      if (bitmap) {
        image = FromBitmap(*bitmap);
        ok = true;
      } else {
        why.insert(0, file + ": ");
      }
    }
    int32_t index = -1;
    if (ok) {
      index = static_cast<int32_t>(mesh->textures.size());
      mesh->textures.push_back(std::move(image));
    } else {
      std::string note = "texture ";
      note += key;
      note += " left out: ";
      note += why;
      report->notes.push_back(std::move(note));
    }
    textureByName.emplace(key, index);
    materialTexture[m] = index;
  }

  bool anyUvs = false;
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) anyUvs = anyUvs || scene->mMeshes[i]->HasTextureCoords(0);
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    const aiMesh& part = *scene->mMeshes[i];
    const auto base = static_cast<uint32_t>(mesh->positions.size());
    const model::Rgb material =
        part.mMaterialIndex < materialColor.size() ? materialColor[part.mMaterialIndex] : model::Rgb{};
    const int32_t texture = part.mMaterialIndex < materialTexture.size() && part.HasTextureCoords(0)
                                ? materialTexture[part.mMaterialIndex]
                                : -1;
    for (unsigned v = 0; v < part.mNumVertices; ++v) {
      const aiVector3D& p = part.mVertices[v];
      mesh->positions.push_back({p.x, p.y, p.z});
      model::Rgb color = material;
      if (part.HasVertexColors(0)) {
        const aiColor4D& c = part.mColors[0][v];
        // glTF's COLOR_0 multiplies the base colour; other formats give the
        // vertex's own colour.
        color = mesh->linearColors ? model::Rgb{material.r * c.r, material.g * c.g, material.b * c.b}
                                   : model::Rgb{c.r, c.g, c.b};
      }
      mesh->colors.push_back(color);
      if (anyUvs) {
        const aiVector3D uv = part.HasTextureCoords(0) ? part.mTextureCoords[0][v] : aiVector3D();
        mesh->uvs.push_back({uv.x, uv.y});
      }
    }
    for (unsigned f = 0; f < part.mNumFaces; ++f) {
      const aiFace& face = part.mFaces[f];
      if (face.mNumIndices == 1) {
        ++report->drops.points;
      } else if (face.mNumIndices == 2) {
        ++report->drops.lines;
      } else if (face.mNumIndices == 3) {
        model::Face out;
        for (int k = 0; k < 3; ++k) out.corners[k] = base + face.mIndices[k];
        // An index beyond its own mesh is a bad index, not another mesh's
        // vertex.
        for (int k = 0; k < 3; ++k) {
          if (face.mIndices[k] >= part.mNumVertices) out.corners[k] = UINT32_MAX;
        }
        out.texture = texture;
        mesh->faces.push_back(out);
        ++report->sourceTriangles;
      }
    }
  }
  return true;
}
