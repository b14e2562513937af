// SPDX-License-Identifier: MIT
// qf render: exit status and messages, the bounds lines and the PGM it
// writes. The frames themselves are held by the regression images and the
// reference comparison.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_qf.h"

namespace {

TEST(RenderCommand, UnreadableSceneOrBadArgumentsExitTwo) {
  const QfRun missing = RunQf("render --scene data/render/none.qfa --bounds");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "qf render: data/render/none.qfa: cannot read the scene file: No such file or directory\n");

  const QfRun folder = RunQf("render --scene data/render --bounds");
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

// FNV-1a, 64 bits, over a string of bytes.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
  return hash;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The expected numbers come from the reference renderer:
//   cd tests && python3 reference/qfref.py --scene data/render/overlap.qfa --turns 2 --surface ref.pgm
// the count of each palette index on it, and FNV-1a of the whole file.
TEST(RenderCommand, SurfaceIsBinaryPgmOfPaletteIndices) {
  const std::string path = "render_test_surface.pgm";
  const QfRun run = RunQf("render --scene data/render/overlap.qfa --turns 2 --surface " + path);
  ASSERT_EQ(run.status, 0);
  const std::string bytes = Contents(path);
  std::remove(path.c_str());
  const std::string header = "P5\n480 360\n255\n";
  ASSERT_EQ(bytes.size(), header.size() + 480 * 360);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  // The far flat square is colour 5, the wireframe 9, the ramp texture the
  // rest; 255 is the transparent index.
  const std::map<int, int> expected = {{1, 2},  {2, 2},  {3, 2},  {4, 4},  {5, 517}, {9, 27},
                                       {10, 1}, {11, 1}, {12, 2}, {17, 1}, {18, 1},  {19, 1},
                                       {20, 2}, {25, 1}, {26, 1}, {27, 1}, {28, 2},  {255, 172232}};
  std::map<int, int> counts;
  for (size_t i = header.size(); i < bytes.size(); ++i) ++counts[static_cast<uint8_t>(bytes[i])];
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(Fnv1a(bytes), 0x4b27d7ece1244d4eu);
}

// A write that fails midway - here at the file-size limit, as on a full disk -
// is exit status 2 with the cause, keeps the file that was there byte for
// byte, and leaves nothing else in its folder. The limit is set in the child
// that runs qf; qf ignores SIGXFSZ, so the write fails with EFBIG.
TEST(RenderCommand, FailedWriteKeepsTheOldFile) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("qf_render_fsize_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string target = (folder / "out").string();
  const std::string old = "the file that was here\n";
  struct Case {
    const char* option;
    const char* what;
  };
  // The surface is 172 815 bytes and the PNG about 46 000: both pass 4096.
  for (const Case& c : {Case{"--surface", "the surface"}, Case{"--png", "the PNG"}}) {
    std::ofstream(target, std::ios::binary) << old;
    const std::string err = (folder / "err").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      // Before the limit bites: the message file is opened here, not by qf.
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(QF_BINARY, QF_BINARY, "render", "--scene", "data/render/overlap.qfa", c.option, target.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.option << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.option;
    EXPECT_EQ(Contents(err),
              "qf render: data/render/overlap.qfa: warning: no lattice named \"Tazu\"; nothing turns\n"
              "qf render: " +
                  target + ": cannot write " + c.what + ": File too large\n")
        << c.option;
    EXPECT_EQ(Contents(target), old) << c.option;
    fs::remove(err);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"out"}) << c.option;
  }
  fs::remove_all(folder);
}

// A scene given as SCENE is fitted to the view: after any number of turns
// every rectangle --bounds prints lies on the 480 x 360 surface. (After the
// first turn a rectangle is still the -4..4 square of a lattice never drawn,
// so the table starts at 2; the turn itself is checked frame by frame in the
// placement tests.)
TEST(RenderCommand, FittedScenesStayOnTheSurface) {
  for (const char* scene : {"unit_cube", "huge_cube", "far_origin", "far_vertices", "tiny_triangle",
                            "two_lattices", "unequal_scales", "no_vertices"}) {
    for (const int turns : {2, 90, 180, 270, 360}) {
      const std::string what = std::string(scene) + " after " + std::to_string(turns);
      const QfRun run = RunQf("render data/placement/" + std::string(scene) + ".qfa --bounds --turns " +
                              std::to_string(turns));
      ASSERT_EQ(run.status, 0) << what << ": " << run.err;
      std::istringstream lines(run.out);
      std::string word, name;
      int left = 0, top = 0, right = 0, bottom = 0, count = 0;
      while (lines >> word >> name >> left >> top >> right >> bottom) {
        ++count;
        EXPECT_EQ(word, "bounds") << what;
        EXPECT_TRUE(left >= 0 && top >= 0 && right <= 479 && bottom <= 359 && left <= right && top <= bottom)
            << what << ": " << name << " " << left << " " << top << " " << right << " " << bottom;
      }
      EXPECT_EQ(count, std::string(scene) == "two_lattices" ? 2 : 1) << what;
    }
  }
}

}  // namespace

// A JPEG cut short is damaged for every command that reads an image, in the
// words a cut PNG gets: qf texture refuses it and writes nothing, qf render
// says so and shows the plain background.
TEST(RenderCommand, ACutJpegIsDamagedForEveryReader) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("qf_cut_jpeg_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string cut = (folder / "cut.jpeg").string();
  fs::copy_file("platform/data/truncated.jpeg", cut);
  const std::string damaged = cut + ": the JPEG image is damaged: the file ends inside the image";

  const QfRun texture = RunQf("texture '" + cut + "' -o '" + (folder / "t.raw").string() + "'");
  EXPECT_EQ(texture.status, 2);
  EXPECT_EQ(texture.err, "qf texture: " + damaged + "\n");
  EXPECT_FALSE(fs::exists(folder / "t.raw"));

  const QfRun render = RunQf("render --scene data/render/overlap.qfa --background '" + cut + "' --png '" +
                             (folder / "o.png").string() + "'");
  EXPECT_EQ(render.status, 0);
  EXPECT_NE(render.err.find("qf render: " + damaged + "; the background is plain\n"), std::string::npos)
      << render.err;
  fs::remove_all(folder);
}
