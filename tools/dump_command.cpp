// SPDX-License-Identifier: MIT
// qf dump: the loaded scene model as JSON, every list in its own order.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "app/limit_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "scene/lattice.h"
#include "scene/mesh.h"
#include "scene_tools.h"

namespace {

using json = nlohmann::ordered_json;

// Thrown when a request to stop ends the dump.
struct InterruptedQF {};

// A float written with the fewest digits that read back as the same float
// (0.3f as 0.3, not 0.30000001192092896).
json Number(float value) {
  // The shortest form of a float, such as -1.1754944e-38, fits in 32 characters with room for the
  // terminator, which to_chars does not write and strtod needs.
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  *result.ptr = '\0';
  // The library stores a double, so the short text is parsed again as one: the double nearest 0.3
  // prints as 0.3. An infinity or NaN has no JSON form and is dumped as null.
  return std::strtod(digits, nullptr);
}

json Triple(Coord x, Coord y, Coord z) {
  return json::array({x, y, z});
}

// Origin (its model position: where it lies in its owner's frame), angles
// and scales of a transform node.
void Pose(json& out, const MorphQF& node) {
  out["origin"] = Triple(node.origin->mx, node.origin->my, node.origin->mz);
  out["angles"] = Triple(node.angleX, node.angleY, node.angleZ);
  out["scales"] = json::array({Number(node.scaleX), Number(node.scaleY), Number(node.scaleZ)});
}

// Any value other than the three modes, whatever number it holds, is shown as "none".
const char* ModeName(int32_t mode) {
  switch (mode) {
    case TextureQF::kWireframe:
      return "kWireframe";
    case TextureQF::kPolygon:
      return "kPolygon";
    case TextureQF::kTexture:
      return "kTexture";
    default:
      return "none";
  }
}

// The index a list gives each of its items: the first node of an item that
// is in the list twice. Made once a mesh, so that a corner is looked up in
// constant time.
template <class T>
std::unordered_map<const T*, int32_t> IndicesOf(const Applicant<T>* head) {
  std::unordered_map<const T*, int32_t> indices;
  for (const Applicant<T>* node = head; node != nullptr; node = node->Next())
    indices.try_emplace(node->item, node->index);
  return indices;
}

template <class T>
json IndexOf(const std::unordered_map<const T*, int32_t>& indices, const T* item) {
  const auto found = indices.find(item);
  if (found == indices.end()) return nullptr;
  return found->second;
}

// The node each mesh may hang off: a lattice, or a mesh named with its
// lattice, the first of each, as an owner names it.
using OwnersQF = std::unordered_map<const MorphQF*, json>;
OwnersQF OwnersOf(const FileQF& scene) {
  OwnersQF owners;
  for (const Frame<LatticeQF>* ln = scene.lattices; ln != nullptr; ln = ln->Next()) {
    owners.try_emplace(ln->item, json{{"lattice", ln->name}});
    for (const Frame<MeshQF>* mn = ln->item->meshes; mn != nullptr; mn = mn->Next())
      owners.try_emplace(mn->item, json{{"lattice", ln->name}, {"mesh", mn->name}});
  }
  return owners;
}

// Dumping a million triangles takes a while: a request to stop ends it.
bool Stopped(size_t& count) {
  return (++count & 4095) == 0 && io::InterruptRequested();
}

json Mesh(const OwnersQF& owners, const Frame<MeshQF>& node, size_t& count) {
  const MeshQF& mesh = *node.item;
  const auto owner = owners.find(mesh.owner);
  json out = {{"name", node.name}, {"owner", owner == owners.end() ? json(nullptr) : owner->second}};
  Pose(out, mesh);
  out["vertices"] = json::array();
  for (const Applicant<VertexQF>* v = mesh.vertices; v != nullptr; v = v->Next()) {
    out["vertices"].push_back(
        {{"index", v->index}, {"position", Triple(v->item->mx, v->item->my, v->item->mz)}});
  }
  out["textures"] = json::array();
  for (const Applicant<TextureQF>* t = mesh.textures; t != nullptr; t = t->Next()) {
    const TextureQF& texture = *t->item;
    json points = json::array();
    for (int i = 0; i < texture.pointCount; ++i)
      points.push_back({texture.points[i]->sx, texture.points[i]->sy});
    out["textures"].push_back({{"index", t->index},
                               {"mode", ModeName(texture.mode)},
                               {"color", texture.color},
                               {"width", texture.width},
                               {"height", texture.height},
                               {"points", points},
                               {"texels", texture.pixelCount}});
  }
  out["triangles"] = json::array();
  const auto vertices = IndicesOf(mesh.vertices);
  const auto textures = IndicesOf(mesh.textures);
  for (const Applicant<TriangleQF>* t = mesh.triangles; t != nullptr; t = t->Next()) {
    if (Stopped(count)) throw InterruptedQF();
    const TriangleQF& triangle = *t->item;
    json corners = json::array();
    for (int i = 0; i < triangle.vertexCount; ++i)
      corners.push_back(IndexOf(vertices, static_cast<const VertexQF*>(triangle.vertices[i])));
    out["triangles"].push_back(
        {{"index", t->index},
         {"corners", corners},
         {"texture", IndexOf(textures, static_cast<const TextureQF*>(triangle.texture))}});
  }
  return out;
}

json Scene(const FileQF& scene) {
  json registry;
  Pose(registry, scene);
  int32_t registered = 0;
  for (const Entry<TriangleQF>* node = scene.triangles; node != nullptr; node = node->next) ++registered;
  registry["triangles"] = registered;

  json lattices = json::array();
  const OwnersQF owners = OwnersOf(scene);
  size_t count = 0;
  for (const Frame<LatticeQF>* ln = scene.lattices; ln != nullptr; ln = ln->Next()) {
    if (Stopped(count)) throw InterruptedQF();
    json lattice = {{"name", ln->name}};
    Pose(lattice, *ln->item);
    lattice["meshes"] = json::array();
    for (const Frame<MeshQF>* mn = ln->item->meshes; mn != nullptr; mn = mn->Next())
      lattice["meshes"].push_back(Mesh(owners, *mn, count));
    lattices.push_back(lattice);
  }
  return {{"registry", registry}, {"lattices", lattices}};
}

}  // namespace

int DumpScene(const std::string& path, std::ostream& out, std::ostream& err, const LoadLimitsQF& limits) {
  const MemoryReserveQF reserve;
  try {
    auto scene = std::make_unique<FileQF>();
    scene->limits = limits;
    LoadReportQF report("qf dump: ", path, err);
    scene->listener = &report;
    if (!LoadSceneFile(*scene, path.c_str())) {
      const std::string why = "qf dump: " + path + ": " + TakeLoadError(scene) + '\n';
      err << why;
      return 2;
    }
    // Names are bytes; any that are not UTF-8 are shown as U+FFFD.
    out << Scene(*scene).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
  } catch (const std::bad_alloc&) {
    err << "qf dump: " << path << ": out of memory\n";
    return 2;
  } catch (const InterruptedQF&) {
    err << "qf dump: interrupted\n";
    return 2;
  }
  return 0;
}

void AddDumpCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  auto file = std::make_shared<std::string>();
  auto limits = std::make_shared<LoadLimitsQF>();
  CLI::App* app =
      qf.add_subcommand("dump", "Print the scene model that the loader builds from a scene file, as JSON");
  app->add_option(
         "file", *file,
         "Scene file to dump; - is standard input, whose texel files are found in the current folder")
      ->required();
  AddLimitOptions(*app, *limits);
  app->footer(
      "Prints the registry (origin, angles, scales, registered triangles) and the lattices in list order,\n"
      "each with its meshes: owner, origin, angles, scales, vertices, textures (mode, colour, size,\n"
      "points, texel count) and triangles (corner vertex indices, texture index). Origins are model\n"
      "positions. Texel files are looked up in the scene file's folder; those that cannot be read, and\n"
      "limits hit, are warnings on stderr.\n" +
      LimitsHelpText() + "Exit status: 0 success, 2 the file cannot be read.\n");
  commands.push_back({app, [file, limits] { return DumpScene(*file, std::cout, std::cerr, *limits); }});
}
