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

// Reads the file unformatted, so every byte counts in a comparison. A file that cannot be opened
// gives an empty string, so a run's status is asserted before the picture it wrote is compared.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Thumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the name, so each relies on TearDown having removed the folder of the one
    // before.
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
    // Spells out what the thumbnail must choose by itself: a square picture, the view angles, no
    // spin and a transparent background.
    const QfRun render = RunQf("render " QF_ASSETS "/circumvent.qfa --size " + side + "x" + side +
                               " --view 30,-20,0 --spin 0,0,0 --transparent -o " + At("r.png"));
    ASSERT_EQ(render.status, 0) << render.err;
    // Whole files are compared, not decoded pixels, so a PNG that recorded its own name or the
    // time of writing would fail here even with the same picture.
    EXPECT_EQ(Bytes(At("t.png")), Bytes(At("r.png"))) << size;
  }
}

// A model file is imported in memory, as qf import makes its scene: the
// thumbnail of the model is the thumbnail of that scene, and nothing else
// is written.
TEST_F(Thumbnail, OfAModelIsThatOfItsImportedScene) {
  std::ofstream(At("t.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
  const QfRun model = RunQf("thumbnail " + At("t.obj") + " -o " + At("model.png"));
  ASSERT_EQ(model.status, 0) << model.err;
  // Counts t.obj and model.png. This has to come before the import below, which adds t.qfa to the
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
  ASSERT_EQ(RunQf("import " + At("t.obj") + " -o " + At("t.qfa") + " -q").status, 0);
  const QfRun scene = RunQf("thumbnail " + At("t.qfa") + " -o " + At("scene.png"));
  ASSERT_EQ(scene.status, 0) << scene.err;
  EXPECT_EQ(Bytes(At("model.png")), Bytes(At("scene.png")));
}

// What a file manager may be shown: each is refused at once, with no
// picture.
TEST_F(Thumbnail, AHostileFileGivesNoThumbnailFast) {
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait for ever.
  // The mode lets the owner read it, so permissions are not what refuses it.
  ASSERT_EQ(mkfifo(At("fifo.qfa").c_str(), 0600), 0);
  { std::ofstream(At("sparse.qfa")).close(); }
  // Sets the length to 2^30 bytes, 1 GiB, without writing them, so a file system with sparse files
  // spends next to no disk space on it.
  fs::resize_file(At("sparse.qfa"), std::uintmax_t{1} << 30);
  std::string many = "Lattice: L\nMesh: M\n";
  // A line is at most 16 bytes, so the file stays under 1 MB, well within the 32 MiB allowed to a
  // scene file. That leaves the memory its records need as the bound it meets.
  for (int i = 0; i < 60000; ++i) many += "Lattice: L" + std::to_string(i) + "\n";
  std::ofstream(At("nodes.qfa")) << many;
  std::ofstream(At("empty.qfa")) << "Lattice: Tazu\n";
  ASSERT_EQ(mkfifo(At("fifo.stl").c_str(), 0600), 0);
  { std::ofstream(At("sparse.obj")).close(); }
  fs::resize_file(At("sparse.obj"), std::uintmax_t{1} << 30);
  // After end_header come three vertex lines of 6 bytes and a face line of 8: 3 * 6 + 8 = 26, the
  // count in the expected message. Changing those lines changes that number.
  std::ofstream(At("declared.ply")) << "ply\nformat ascii 1.0\nelement vertex 10000000\nproperty float x\n"
                                       "property float y\nproperty float z\nelement face 1\n"
                                       "property list uchar int vertex_indices\nend_header\n"
                                       "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  std::ofstream(At("points.obj")) << "v 0 0 0\nv 1 0 0\n";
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
      {"a model that is a FIFO", At("fifo.stl"), At("fifo.stl") + ": is a FIFO, not a regular file"},
      {"a huge sparse model", At("sparse.obj"),
       At("sparse.obj") + ": is 1 GiB, more than the limit of 32 MiB"},
      {"a model of 10^7 declared vertices", At("declared.ply"),
       At("declared.ply") + ": its PLY header declares 10000000 vertex elements, more than the 26 bytes left "
                            "for them can hold "
                            "(at least 1 byte each in ascii)"},
      {"a model of no faces", At("points.obj"), At("points.obj") + ": holds no faces to draw"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const QfRun run = RunQf("thumbnail '" + c.input + "' -o " + At("x.png"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, "qf thumbnail: " + c.message + "\n") << c.name;
    // The cases share this output path and nothing removes it between them, so a picture left by
    // one would fail the later ones too.
    EXPECT_FALSE(fs::exists(At("x.png"))) << c.name;
    EXPECT_LT(took.count(), 2.0) << c.name;
  }
}

}  // namespace

// The thumbnail replaces no file the run reads: the scene, its texel files,
// the model and the textures the model names are left as they were.
TEST_F(Thumbnail, ReplacesNoFileItReads) {
  // The cases below aim the output at the inputs, so they work on copies: a failure then
  // overwrites a copy and not the shared asset.
  fs::copy_file(QF_ASSETS "/circumvent.qfa", At("c.qfa"));
  fs::copy_file(QF_ASSETS "/crest.raw", At("crest.raw"));
  fs::copy_file(QF_ASSETS "/tiles.raw", At("tiles.raw"));
  // The model names t.png only at second hand: t.obj names t.mtl, whose map_Kd names the picture.
  // The last case needs both steps followed.
  std::ofstream(At("t.obj")) << "mtllib t.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                "vt 0 0\nvt 1 0\nvt 0 1\nf 1/1 3/3 2/2\nf 1/1 2/2 4/3\nf 1/1 4/3 3/3\n";
  std::ofstream(At("t.mtl")) << "newmtl m\nmap_Kd t.png\n";
  ASSERT_EQ(RunQf("render --size 8x8 -o " + At("t.png")).status, 0);
  struct Case {
    std::string input;
    std::string output;
    std::string what;
  };
  const Case cases[] = {
      {At("c.qfa"), At("c.qfa"), "the scene file"},
      {At("c.qfa"), At("crest.raw"), "a texel file of the scene"},
      {At("t.obj"), At("t.obj"), "the model"},
      {At("t.obj"), At("t.png"), "a file the model names"},
  };
  for (const Case& c : cases) {
    const std::string before = Bytes(c.output);
    const QfRun run = RunQf("thumbnail " + c.input + " -o " + c.output);
    EXPECT_EQ(run.status, 2) << c.output;
    EXPECT_EQ(run.err, "qf thumbnail: " + c.output + ": the thumbnail would replace " + c.what +
                           ", an input of this run; nothing is written\n");
    // Status and message alone would not show a file overwritten before the refusal, so the bytes
    // are compared as well.
    EXPECT_EQ(Bytes(c.output), before) << c.output;
  }
}
