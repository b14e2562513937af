// SPDX-License-Identifier: MIT
#include "platform/assimp/model_reader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>

#include "io/input_file.h"
#include "io/interrupt.h"
#include "platform/assimp/glb_chunks.h"
#include "platform/assimp/material_textures.h"
#include "platform/assimp/model_files.h"
#include "platform/assimp/nesting.h"
#include "platform/assimp/obj_names.h"
#include "platform/assimp/parse_child.h"
#include "platform/assimp/parse_thread.h"
#include "platform/assimp/parsed_model.h"
#include "platform/assimp/ply_counts.h"
#include "platform/assimp/zip_entries.h"

namespace {

// The most of the library's words a message carries.
constexpr size_t kMaxLibraryWords = 200;

std::string Extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Hands the parse's share done to the watching thread, and stops the parse
// when the program is asked to quit.
class Progress : public Assimp::ProgressHandler {
 public:
  explicit Progress(std::atomic<float>* percent) : percent_(percent) {}
  bool Update(float percentage) override {
    if (percentage >= 0) percent_->store(std::min(percentage, 1.0f));
    return !io::InterruptRequested();
  }

 private:
  std::atomic<float>* percent_;
};

// The model's bytes, read as a regular file within the limit.
bool ReadModelFile(const std::string& path, int64_t maxBytes, std::string* bytes, std::string* error) {
  io::InputFile file;
  if (!file.Open(path.c_str(), maxBytes)) {
    *error = file.Error();
    if (file.GetStatus() == io::InputFile::kTooLarge) *error += " (--max-size raises the limit)";
    return false;
  }
  bytes->resize(static_cast<size_t>(file.Size()));
  int64_t got = 0;
  while (got < file.Size()) {
    const int64_t n = file.Read(bytes->data() + got, file.Size() - got);
    if (n < 0) {
      *error = file.Error();
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  bytes->resize(static_cast<size_t>(got));
  return true;
}

// What the file declares held to what it holds, and to what the library's
// readers can take, before the library reads a byte. An OBJ file of too
// many object and group names has them set aside.
bool CheckDeclared(const std::string& path, int64_t maxBytes, std::string* bytes, ModelReadReportQF* report,
                   std::string* error) {
  if (!CheckPlyHeader(*bytes, error) || !CheckGlbChunks(*bytes, error) ||
      !CheckZipEntries(*bytes, maxBytes, error))
    return false;
  const std::string_view json = GlbJson(*bytes);
  if (!CheckNesting(json.empty() ? std::string_view(*bytes) : json, error)) return false;
  if (Extension(path) != ".obj") return true;
  const ObjNamesQF names = CountObjNames(*bytes);
  if (!CheckObjMaterials(names, error)) return false;
  if (names.groups > kMaxObjGroups) {
    SetGroupsAside(*bytes);
    report->notes.push_back("its " + std::to_string(names.groups) +
                            " object and group names are set aside, as the library reads more than " +
                            std::to_string(kMaxObjGroups) + " of them in quadratic time; every face is kept");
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

// The file read with no step at all, and what the library's steps cannot
// take (empty faces, indices beyond the mesh) dropped first; its validation
// then refuses whatever else is out of shape before any step works on the
// scene. Points and lines are kept by the triangulation so that they can be
// counted; degenerate faces are counted and dropped by the cleaning after.
// Identical vertices are joined after too (model::JoinIdenticalVertices):
// the library's own joining takes some ten times the model's size in
// memory. Flattening refuses a scene without meshes; that one has nothing
// to draw, which the caller says.
const aiScene* Parse(Assimp::Importer& importer, const std::string& path, model::DropCounts* drops) {
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene != nullptr) DropInvalid(const_cast<aiScene*>(scene), drops);
  if (scene != nullptr && scene->mNumMeshes > 0) {
    scene = importer.ApplyPostProcessing(aiProcess_ValidateDataStructure | aiProcess_Triangulate |
                                         aiProcess_FlipUVs);
    if (scene != nullptr) scene = importer.ApplyPostProcessing(aiProcess_PreTransformVertices);
  }
  return scene;
}

// Every mesh of the flattened scene into the one plain mesh, with its
// material's colour; each face with texture coordinates names its
// material, whose texture is decoded later.
void CopyMeshes(const aiScene& scene, const std::vector<ParsedMaterialQF>& materials, ParsedModelQF* parsed) {
  model::Mesh* mesh = &parsed->mesh;
  bool anyUvs = false;
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) anyUvs = anyUvs || scene.mMeshes[i]->HasTextureCoords(0);
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
    const aiMesh& part = *scene.mMeshes[i];
    const auto base = static_cast<uint32_t>(mesh->positions.size());
    const bool known = part.mMaterialIndex < materials.size();
    const model::Rgb material = known ? materials[part.mMaterialIndex].color : model::Rgb{};
    const int32_t texture =
        known && part.HasTextureCoords(0) ? static_cast<int32_t>(part.mMaterialIndex) : -1;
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
        ++parsed->drops.points;
      } else if (face.mNumIndices == 2) {
        ++parsed->drops.lines;
      } else if (face.mNumIndices == 3) {
        model::Face out;
        // An index beyond its own mesh is a bad index, not another mesh's
        // vertex.
        for (int k = 0; k < 3; ++k)
          out.corners[k] = face.mIndices[k] < part.mNumVertices ? base + face.mIndices[k] : UINT32_MAX;
        out.texture = texture;
        mesh->faces.push_back(out);
        ++parsed->sourceTriangles;
      }
    }
  }
}

// One line of the library's words, cut short: they may quote the file at
// length, line breaks and all.
std::string LibraryWords(const std::string& words) {
  std::string line = words.empty() ? "nothing" : words;
  for (char& c : line) c = std::iscntrl(static_cast<unsigned char>(c)) != 0 ? ' ' : c;
  if (line.size() > kMaxLibraryWords) line.replace(kMaxLibraryWords - 3, std::string::npos, "...");
  return line;
}

// Why the library made no scene: what is known here first, its own words
// as the detail.
std::string Refusal(const Assimp::Importer& importer, const std::string& path, const ModelFilesQF& files,
                    int64_t size) {
  const std::string words = LibraryWords(importer.GetErrorString());
  const std::string detail = "; the library says: " + words;
  const std::string extension = Extension(path);
  // A count the header checks cannot reach (a list's own length, say)
  // can ask for more memory than there is.
  if (words.find("bad_alloc") != std::string::npos)
    return "cannot be read: it asks for more memory than there is" + detail;
  if (!files.Refusals().empty()) {
    const ModelFilesQF::Refusal& first = files.Refusals().front();
    return "cannot be read: " + first.name + ", which it names, is not read: " + first.why + detail;
  }
  if (extension.empty() || !importer.IsExtensionSupported(extension))
    return "cannot be read: not a model of a format the library reads (qf import --list-formats lists them)" +
           detail;
  const std::string as = "cannot be read as a " + extension + " model: ";
  if (size == 0) return as + "the file is empty" + detail;
  if (!files.Missing().empty())
    return as + files.Missing().front() + ", which it names, is not there" + detail;
  if (files.ModelEndedEarly())
    return as + "it ends before what it declares (the reader asked for more than its " +
           std::to_string(size) + " bytes)" + detail;
  const int64_t read = files.ModelBytesRead();
  return as + "it is truncated or malformed (" +
         (read >= size ? "all " + std::to_string(size)
                       : std::to_string(read) + " of " + std::to_string(size)) +
         " bytes read)" + detail;
}

}  // namespace

std::string ModelExtensions() {
  Assimp::Importer importer;
  std::string list;
  importer.GetExtensionList(list);
  return list;
}

namespace {

// The library's parse, in the child process: the scene read through the
// model's files, checked and flattened, and made into the plain parts.
ParsedModelQF ParseWithLibrary(const std::string& path, const std::shared_ptr<const std::string>& bytes,
                               const model::Reach& reach, int64_t maxBytes, std::atomic<float>* percent) {
  ParsedModelQF parsed;
  Assimp::Importer importer;
  auto* files = new ModelFilesQF(path, bytes, reach, maxBytes);
  importer.SetIOHandler(files);  // the importer owns both
  importer.SetProgressHandler(new Progress(percent));
  parsed.mesh.linearColors = Extension(path) == ".gltf" || Extension(path) == ".glb";
  parsed.mesh.tintTextures = parsed.mesh.linearColors;
  const aiScene* scene = Parse(importer, path, &parsed.drops);
  parsed.inputs = files->FilesRead();
  if (scene == nullptr) {
    parsed.error = Refusal(importer, path, *files, static_cast<int64_t>(bytes->size()));
    return parsed;
  }
  for (const ModelFilesQF::Refusal& refusal : files->Refusals())
    parsed.notes.push_back(refusal.name + " not read: " + refusal.why);
  parsed.materials = ReadMaterials(*scene);
  CopyMeshes(*scene, parsed.materials, &parsed);
  return parsed;
}

// The parse's process's side: a request in, its parse's bytes out.
std::string ServeParse(std::string_view bytes, std::atomic<float>* percent) {
  ParseRequestQF request;
  ParsedModelQF parsed;
  if (!Deserialize(bytes, &request)) {
    parsed.error = "cannot be read: the parse's process was asked in words it does not know";
    return Serialize(parsed);
  }
  const auto model = std::make_shared<const std::string>(std::move(request.model));
  const model::Reach reach(request.path, request.textureRoot);
  return Serialize(ParseWithLibrary(request.path, model, reach, request.maxBytes, percent));
}

// Why the parse's process gave no result.
std::string ParseFailure(const ParseOutcomeQF& outcome) {
  switch (outcome.end) {
    case ParseOutcomeQF::kInterrupted:
      return "interrupted";
    case ParseOutcomeQF::kTimedOut:
      return "cannot be read: the model library did not finish within the time allowed";
    case ParseOutcomeQF::kStackRanOut:
      return "cannot be read: it nests deeper than the reader's stack of " + io::SizeText(kParseStackBytes) +
             " holds";
    case ParseOutcomeQF::kCrashed:
      return "cannot be read: the model library crashed on it (" + outcome.reason +
             "): it is malformed in a way the library does not check";
    case ParseOutcomeQF::kFailed:
      return "cannot be read: no process could be had to parse it: " + outcome.reason;
    case ParseOutcomeQF::kDone:
      break;
  }
  return "cannot be read: the model library's process ended before it said what it read";
}

}  // namespace

namespace {

// The library's parse in its own process, and what it handed back.
bool ParseApart(const std::string& path, std::string model, const ModelReadOptionsQF& options,
                ParsedModelQF* parsed, std::string* error) {
  ParseWatchQF watch;
  watch.label = options.messagePrefix + "reading";
  watch.progress = options.progress;
  watch.seconds = options.parseSeconds;
  watch.keep = options.keepParseProcess;
  const ParseOutcomeQF outcome =
      RunParseChild(Serialize(ParseRequestQF{path, std::move(model), options.textureRoot, options.maxBytes}),
                    ServeParse, watch);
  if (outcome.end == ParseOutcomeQF::kDone && Deserialize(outcome.bytes, parsed)) return true;
  *error = ParseFailure(outcome);
  return false;
}

void TakeReport(const ParsedModelQF& parsed, ModelReadReportQF* report) {
  report->drops = parsed.drops;
  report->sourceTriangles = parsed.sourceTriangles;
  report->inputs = parsed.inputs;
  report->notes.insert(report->notes.end(), parsed.notes.begin(), parsed.notes.end());
}

// Each material's texture decoded, and each face that names its material
// given the texture's index instead.
void AttachTextures(const std::vector<ParsedMaterialQF>& materials, const model::Reach& reach,
                    model::Mesh* mesh, ModelReadReportQF* report) {
  TextureNotesQF textures;
  const std::vector<int32_t> decoded = DecodeTextures(materials, reach, mesh, &textures);
  for (model::Face& face : mesh->faces) {
    face.texture =
        face.texture >= 0 && static_cast<size_t>(face.texture) < decoded.size() ? decoded[face.texture] : -1;
  }
  report->notes.insert(report->notes.end(), textures.notes.begin(), textures.notes.end());
  report->inputs.insert(report->inputs.end(), textures.files.begin(), textures.files.end());
  report->texturesFound = textures.found;
}

}  // namespace

bool ReadModel(const std::string& path, const ModelReadOptionsQF& options, model::Mesh* mesh,
               ModelReadReportQF* report, std::string* error) {
  std::string bytes;
  if (!ReadModelFile(path, options.maxBytes, &bytes, error)) return false;
  if (!CheckDeclared(path, options.maxBytes, &bytes, report, error)) return false;
  ParsedModelQF parsed;
  if (!ParseApart(path, std::move(bytes), options, &parsed, error)) return false;
  const model::Reach reach(path, options.textureRoot);
  TakeReport(parsed, report);
  if (!parsed.error.empty()) {
    *error = parsed.error;
    return false;
  }
  *mesh = std::move(parsed.mesh);
  AttachTextures(parsed.materials, reach, mesh, report);
  return true;
}
