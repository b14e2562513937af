// SPDX-License-Identifier: MIT
// qf dump: the loaded scene model as JSON, every list in its own order.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "app/limit_options.h"
#include "command.h"
#include "scene/lattice.h"
#include "scene/mesh.h"
#include "scene_tools.h"

namespace {

using json = nlohmann::ordered_json;

// A float written with the fewest digits that read back as the same float
// (0.3f as 0.3, not 0.30000001192092896).
json Number(float value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  *result.ptr = '\0';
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

template <class T>
json IndexOf(const Applicant<T>* head, const T* item) {
  for (const Applicant<T>* node = head; node != nullptr; node = node->Next()) {
    if (node->item == item) return node->index;
  }
  return nullptr;
}

// The node a mesh hangs off: its lattice, or a mesh named with its lattice.
json OwnerOf(const FileQF& scene, const MeshQF& mesh) {
  for (const Frame<LatticeQF>* ln = scene.lattices; ln != nullptr; ln = ln->Next()) {
    if (ln->item == mesh.owner) return {{"lattice", ln->name}};
    for (const Frame<MeshQF>* mn = ln->item->meshes; mn != nullptr; mn = mn->Next()) {
      if (mn->item == mesh.owner) return {{"lattice", ln->name}, {"mesh", mn->name}};
    }
  }
  return nullptr;
}

json Mesh(const FileQF& scene, const Frame<MeshQF>& node) {
  const MeshQF& mesh = *node.item;
  json out = {{"name", node.name}, {"owner", OwnerOf(scene, mesh)}};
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
  for (const Applicant<TriangleQF>* t = mesh.triangles; t != nullptr; t = t->Next()) {
    const TriangleQF& triangle = *t->item;
    json corners = json::array();
    for (int i = 0; i < triangle.vertexCount; ++i) {
      corners.push_back(IndexOf(mesh.vertices, static_cast<const VertexQF*>(triangle.vertices[i])));
    }
    out["triangles"].push_back(
        {{"index", t->index},
         {"corners", corners},
         {"texture", IndexOf(mesh.textures, static_cast<const TextureQF*>(triangle.texture))}});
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
  for (const Frame<LatticeQF>* ln = scene.lattices; ln != nullptr; ln = ln->Next()) {
    json lattice = {{"name", ln->name}};
    Pose(lattice, *ln->item);
    lattice["meshes"] = json::array();
    for (const Frame<MeshQF>* mn = ln->item->meshes; mn != nullptr; mn = mn->Next()) {
      lattice["meshes"].push_back(Mesh(scene, *mn));
    }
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
  }
  return 0;
}

void AddDumpCommand(CLI::App& qf, std::vector<Command>& commands) {
  auto file = std::make_shared<std::string>();
  auto limits = std::make_shared<LoadLimitsQF>();
  CLI::App* app =
      qf.add_subcommand("dump", "Print the scene model that the loader builds from a scene file, as JSON");
  app->add_option("file", *file, "Scene file to dump")->required();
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
