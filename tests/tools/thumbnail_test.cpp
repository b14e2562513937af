// SPDX-License-Identifier: MIT
// qf thumbnail: the picture qf render draws of the scene so placed, and for
// what a hostile file manager's folder holds, a refusal within its bounds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "run_qf.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Thumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_thumbnail_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// A thumbnail is qf render's picture of the scene fitted to the square, at
// rest, seen from the side and above, over a transparent background.
TEST_F(Thumbnail, IsTheRenderedPictureOfTheSceneAtRest) {
  for (const int size : {128, 256}) {
    const std::string side = std::to_string(size);
    const QfRun run = RunQf("thumbnail " QF_ASSETS "/circumvent.qfa -o " + At("t.png") + " --size " + side);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const QfRun render = RunQf("render " QF_ASSETS "/circumvent.qfa --size " + side + "x" + side +
                               " --view 30,-20,0 --spin 0,0,0 --transparent -o " + At("r.png"));
    ASSERT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(Bytes(At("t.png")), Bytes(At("r.png"))) << size;
  }
}

// What a file manager may be shown: each is refused at once, with no
// picture.
TEST_F(Thumbnail, AHostileFileGivesNoThumbnailFast) {
  ASSERT_EQ(mkfifo(At("fifo.qfa").c_str(), 0600), 0);
  { std::ofstream(At("sparse.qfa")).close(); }
  fs::resize_file(At("sparse.qfa"), std::uintmax_t{1} << 30);
  std::string many = "Lattice: L\nMesh: M\n";
  for (int i = 0; i < 60000; ++i) many += "Lattice: L" + std::to_string(i) + "\n";
  std::ofstream(At("nodes.qfa")) << many;
  std::ofstream(At("empty.qfa")) << "Lattice: Tazu\n";
  struct Case {
    const char* name;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"a FIFO", At("fifo.qfa"),
       At("fifo.qfa") + ": cannot read the scene file: is a FIFO, not a regular file"},
      {"a device", "/dev/zero",
       "/dev/zero: cannot read the scene file: is a character device, not a regular file"},
      {"a huge sparse file", At("sparse.qfa"),
       At("sparse.qfa") +
           ": cannot read the scene file: is 1 GiB, more than the limit of 32 MiB (--max-scene-size)"},
      {"records past the bound", At("nodes.qfa"),
       At("nodes.qfa") +
           ": cannot read the scene file to its end: its records would need more than the limit of "
           "128 MiB (--max-scene-memory)"},
      {"nothing to draw", At("empty.qfa"), At("empty.qfa") + ": holds no triangles to draw"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const QfRun run = RunQf("thumbnail '" + c.input + "' -o " + At("x.png"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, "qf thumbnail: " + c.message + "\n") << c.name;
    EXPECT_FALSE(fs::exists(At("x.png"))) << c.name;
    EXPECT_LT(took.count(), 2.0) << c.name;
  }
}

}  // namespace
