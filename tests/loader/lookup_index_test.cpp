// SPDX-License-Identifier: MIT
// The loader's indexes against the walks they replace: the same node for
// every look-up, duplicates of a number or a name included, on random lists
// and on whole scene files.
#include "loader/lookup_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "loader/file.h"
#include "scene_text.h"

namespace {

namespace fs = std::filesystem;

// Look-ups between random additions, numbers drawn from a small range so
// that most come twice or more, the head's number among them; several lists
// in turn, as a scene's meshes, and back to an earlier one.
TEST(NumberIndex, FindsTheNodeTheWalkFinds) {
  const struct {
    unsigned seed;
    int numbers;  // drawn from 0 .. numbers - 1
    int nodes;
  } cases[] = {{1, 1, 40}, {2, 3, 200}, {3, 50, 2000}, {4, 5000, 3000}};
  for (const auto& c : cases) {
    std::mt19937 rng(c.seed);
    std::vector<std::unique_ptr<MeshQF>> meshes;
    for (int i = 0; i < 3; ++i) meshes.push_back(std::make_unique<MeshQF>());
    NumberIndexQF<VertexQF> index;
    for (int step = 0; step < c.nodes; ++step) {
      MeshQF& mesh = *meshes[(step / 97) % meshes.size()];
      const auto number = static_cast<int32_t>(rng() % static_cast<unsigned>(c.numbers));
      if (rng() % 3 != 0) mesh.AddVertex(new VertexQF(), number);
      const auto wanted = static_cast<int32_t>(rng() % static_cast<unsigned>(c.numbers + 1));
      Applicant<VertexQF>* walked = mesh.vertices != nullptr ? mesh.vertices->Find(wanted) : nullptr;
      ASSERT_EQ(index.Find(mesh.vertices, wanted), walked) << "seed " << c.seed << ", step " << step;
    }
  }
}

TEST(NameIndex, FindsTheNodeTheWalkFinds) {
  const char* names[] = {"Hull", "Fin", "Keel", "hull", "", "Fin "};
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    LatticeQF lattice;
    NameIndexQF<MeshQF> index;
    for (int step = 0; step < 300; ++step) {
      if (rng() % 2 == 0) lattice.AddMesh(new MeshQF(), names[rng() % std::size(names)]);
      const char* wanted = names[rng() % std::size(names)];
      Frame<MeshQF>* found = index.Find(lattice.meshes, wanted);
      ASSERT_EQ(found != nullptr ? found->item : nullptr, lattice.FindMesh(wanted))
          << "seed " << seed << ", step " << step << ", " << wanted;
    }
  }
}

// Which node each reference of the model holds, by its place in its list:
// the corners and texture of every triangle, the owner of every mesh.
// SceneText names them by number and name only, which duplicates share.
std::string Identities(const FileQF& scene) {
  std::ostringstream out;
  const auto place = [](const auto* head, const void* item) {
    int i = 0;
    for (const auto* node = head; node != nullptr; node = node->Next(), ++i) {
      if (node->item == item) return i;
    }
    return -1;
  };
  for (const Frame<LatticeQF>* l = scene.lattices; l != nullptr; l = l->Next()) {
    for (const Frame<MeshQF>* m = l->item->meshes; m != nullptr; m = m->Next()) {
      const MeshQF& mesh = *m->item;
      out << "mesh " << place(l->item->meshes, m->item) << " owner "
          << place(l->item->meshes, dynamic_cast<const MeshQF*>(mesh.owner)) << '\n';
      for (const Applicant<TriangleQF>* t = mesh.triangles; t != nullptr; t = t->Next()) {
        out << " triangle";
        for (int i = 0; i < t->item->vertexCount; ++i)
          out << ' ' << place(mesh.vertices, t->item->vertices[i]);
        out << " texture " << place(mesh.textures, t->item->texture) << '\n';
      }
    }
  }
  return out.str();
}

std::vector<std::string> SceneFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"data/loader", "data/hostile"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".qfa") files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every scene file of the loader's and the hostile fixtures, the duplicate
// numbers and names among them: the same model with the indexes as with
// the walk, down to which of two nodes of one number a corner holds.
TEST(LookupIndex, SceneFilesLoadToTheModelOfTheWalk) {
  const std::vector<std::string> files = SceneFiles();
  ASSERT_GE(files.size(), 3u);
  for (const std::string& file : files) {
    FileQF walked;
    walked.lookups.walk = true;
    FileQF indexed;
    ASSERT_EQ(indexed.Load(file.c_str()), walked.Load(file.c_str())) << file;
    EXPECT_EQ(SceneText(indexed), SceneText(walked)) << file;
    EXPECT_EQ(Identities(indexed), Identities(walked)) << file;
  }
}

}  // namespace
