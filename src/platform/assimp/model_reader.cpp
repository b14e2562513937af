#include "platform/assimp/model_reader.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "io/input_file.h"
#include "io/interrupt.h"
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
  }
  Assimp::Importer importer;
  importer.SetProgressHandler(new Progress(options.progress));  // the importer owns it
  // Points and lines are kept by the triangulation so that they can be
  // counted; bad indices and degenerate faces are counted and dropped by
  // the cleaning after, rather than refused whole by the library's
  // validation. Identical vertices are joined after too
  // (model::JoinIdenticalVertices): the library's own joining takes some
  // ten times the model's size in memory.
  const unsigned steps = aiProcess_Triangulate | aiProcess_FlipUVs;
  const aiScene* scene = importer.ReadFile(path, steps);
  // Flattening refuses a scene without meshes; that one has nothing to
  // draw, which the caller says.
  bool anyFaces = false;
  for (unsigned i = 0; scene != nullptr && i < scene->mNumMeshes; ++i)
    anyFaces = anyFaces || scene->mMeshes[i]->mNumFaces > 0;
  if (anyFaces) scene = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
  if (io::InterruptRequested()) {
    *error = "interrupted";
    return false;
  }
  if (scene == nullptr) {
    *error = importer.GetErrorString();
    if (error->empty()) *error = "cannot be read as a model";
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
