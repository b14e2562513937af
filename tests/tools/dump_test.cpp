// SPDX-License-Identifier: MIT
// qf dump: the loaded model as JSON, every list in its own order.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "scene_tools.h"

namespace {

// The comparison is of text, not of parsed values: ordered_json keeps the keys as written here, so
// their order counts, and 1.0 stays apart from 1. The vertices stand as 1, 3, 2, which a dump
// sorted by index would fail.
TEST(Dump, WritesTheModelInListOrder) {
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(DumpScene("data/loader/dump.qfa", out, err), 0);
  EXPECT_EQ(err.str(), "");
  const auto expected = nlohmann::ordered_json::parse(R"({
    "registry": {"origin": [-60, 0, 0], "angles": [0, 0, 0], "scales": [1.0, 1.0, 1.0], "triangles": 2},
    "lattices": [
      {"name": "Tazu", "origin": [0, 0, 0], "angles": [0, 0, 90], "scales": [1.0, 1.0, 1.0], "meshes": [
        {"name": "Hull", "owner": {"lattice": "Tazu"}, "origin": [0, 0, 0], "angles": [0, 0, 0],
         "scales": [1.0, 1.0, 1.0],
         "vertices": [{"index": 1, "position": [-1, -2, -3]}, {"index": 3, "position": [7, 8, 9]},
                      {"index": 2, "position": [4, 5, 6]}],
         "textures": [
           {"index": 1, "mode": "kTexture", "color": 0, "width": 2, "height": 2,
            "points": [[0, 0], [1, 0], [1, 1]], "texels": 4},
           {"index": 2, "mode": "none", "color": 255, "width": 0, "height": 0, "points": [], "texels": 0}],
         "triangles": [{"index": 1, "corners": [1, 2, 3], "texture": 1},
                       {"index": 2, "corners": [3, 2, 1], "texture": null}]},
        {"name": "Fin", "owner": {"lattice": "Tazu", "mesh": "Hull"}, "origin": [0, -10, 0],
         "angles": [0, 0, 0], "scales": [0.3, 0.3, 0.3], "vertices": [], "textures": [], "triangles": []}]},
      {"name": "Still", "origin": [1, 2, 3], "angles": [0, 0, 0], "scales": [1.0, 1.0, 1.0], "meshes": []}]
  })");
  // dump(2) indents by two spaces and ends without a newline, so the one DumpScene writes is
  // added.
  EXPECT_EQ(out.str(), expected.dump(2) + "\n");
}

// Scenes with a vertex number, a texture number and a mesh name given twice
// or more dump as they did when the loader found them by walking its lists
// (the .dump.json beside each was written then).
TEST(Dump, DuplicateNumbersAndNamesDumpAsWithTheWalk) {
  for (const char* scene : {"duplicate_vertices", "duplicate_textures", "duplicate_meshes"}) {
    const std::string base = std::string("data/loader/") + scene;
    std::ifstream golden(base + ".dump.json", std::ios::binary);
    // Stops here when the golden file is absent, so that a missing file is not mistaken for a
    // wrong dump.
    ASSERT_TRUE(golden.is_open()) << base;
    std::ostringstream expected;
    expected << golden.rdbuf();
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(DumpScene(base + ".qfa", out, err), 0) << err.str();
    EXPECT_EQ(out.str(), expected.str()) << scene;
  }
}

// The bad byte must neither stop the dump nor reach the output as it is.
TEST(Dump, NamesThatAreNotUtf8AreReplaced) {
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(DumpScene("data/hostile/binary_name.qfa", out, err), 0);
  // The parser throws on invalid UTF-8, so getting past this line already shows that the whole
  // dump is valid.
  const auto scene = nlohmann::json::parse(out.str());
  // EF BF BD is U+FFFD, the replacement character, in UTF-8; the letters around it are kept.
  EXPECT_EQ(scene["lattices"][0]["name"], "N\xEF\xBF\xBDme");
}

// A scene that cannot be read leaves standard output empty, so a reader of the JSON never gets
// half a document.
TEST(Dump, UnreadableFileGivesTwo) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(DumpScene("data/loader/none.qfa", out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "qf dump: data/loader/none.qfa: cannot read the scene file: No such file or directory\n");
}

}  // namespace
