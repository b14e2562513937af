// qf render: exit status and messages, the bounds lines and the PGM it
// writes. The frames themselves are held by the regression images and the
// reference comparison.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "run_qf.h"

namespace {

TEST(RenderCommand, UnreadableSceneOrBadArgumentsExitTwo) {
  const QfRun missing = RunQf("render --scene data/render/none.qfa");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "qf render: data/render/none.qfa: cannot read the scene file: No such file or directory\n");

  const QfRun folder = RunQf("render --scene data/render");
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err,
            "qf render: data/render: cannot read the scene file: is a folder, not a regular file\n");

  EXPECT_EQ(RunQf("render --turns -3").status, 2);
  EXPECT_EQ(RunQf("render --no-such-option").status, 2);
  EXPECT_EQ(RunQf("render --help").status, 0);
}

// A scene without "Tazu" renders all the same, with a warning; after the
// first turn every lattice has the rectangle of a lattice never drawn.
TEST(RenderCommand, WithoutTazuWarnsAndRenders) {
  const QfRun run = RunQf("render --scene data/render/overlap.qfa --bounds");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "bounds L -4 -4 4 4\n");
  EXPECT_EQ(run.err,
            "qf render: data/render/overlap.qfa: warning: no lattice named \"Tazu\"; nothing turns\n");
}

TEST(RenderCommand, SurfaceIsBinaryPgmOfPaletteIndices) {
  const std::string path = "render_test_surface.pgm";
  const QfRun run = RunQf("render --scene data/render/overlap.qfa --turns 2 --surface " + path);
  ASSERT_EQ(run.status, 0);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  const std::string header = "P5\n480 360\n255\n";
  ASSERT_EQ(bytes.size(), header.size() + 480 * 360);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  // the far flat square's colour 5 and the wireframe's 9 are on it
  EXPECT_NE(bytes.find('\x05', header.size()), std::string::npos);
  EXPECT_NE(bytes.find('\x09', header.size()), std::string::npos);
}

}  // namespace
