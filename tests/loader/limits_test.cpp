// SPDX-License-Identifier: MIT
// What a load may read and allocate: texel files found beside the scene,
// the texture side limit and the texel budget (with small limits, so that
// the cases are cheap), the scene size limit, and a load stopped on request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/interrupt.h"
#include "loader/file.h"
#include "loader/scene_path.h"
#include "loader/texel_path.h"
#include "scene/lattice.h"
#include "scene/mesh.h"
#include "scene/texture.h"

namespace {

namespace fs = std::filesystem;

// Loads small scenes written on the spot and compares what the loader kept with what its limits
// allow. The two path functions are tested alone on a table, while the other tests share a fixture
// that puts a scene and its texel file in one temporary folder. Where a test needs limits or a
// listener, it sets them on the FileQF first, because they act while the load runs.
struct PathCase {
  const char* scene;
  const char* folder;
  const char* texel;
  const char* path;
};

TEST(ScenePath, TexelFilesAreTakenAgainstTheScenesFolder) {
  // A scene name without a slash has the empty folder, and no slash is then put before the texel
  // name. The root keeps its slash and gets no second one, an absolute texel path ignores the
  // folder, and an empty one stays empty.
  const PathCase cases[] = {
      {"scene.qfa", "", "t.raw", "t.raw"},
      {"a/scene.qfa", "a", "t.raw", "a/t.raw"},
      {"../b/c/scene.qfa", "../b/c", "sub/t.raw", "../b/c/sub/t.raw"},
      {"/scene.qfa", "/", "t.raw", "/t.raw"},
      {"/x/scene.qfa", "/x", "/abs/t.raw", "/abs/t.raw"},
      {"a/scene.qfa", "a", "", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(SceneFolder(c.scene), c.folder) << c.scene;
    EXPECT_EQ(TexelPath(SceneFolder(c.scene), c.texel), c.path) << c.scene << ' ' << c.texel;
  }
}

// The three vectors grow together, so one position in all of them describes the same note.
struct Notes : ListenerQF {
  std::vector<NoteQF::Kind> kinds;
  std::vector<int64_t> amounts, limits;
  int64_t stopAtLine = 0;  // requests a stop at the first note of this line
  void Note(const NoteQF& note) override {
    if (note.kind == NoteQF::kCarried) return;
    kinds.push_back(note.kind);
    amounts.push_back(note.amount);
    limits.push_back(note.limit);
  }
};

struct StopAt : ListenerQF {
  int64_t line;
  explicit StopAt(int64_t at) : line(at) {}
  void Note(const NoteQF& note) override {
    // Carried-out statements count here too, so a line that loads without complaint can still
    // trigger the stop.
    if (note.line == line) io::RequestInterrupt();
  }
};

class Limits : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_limits_" + std::to_string(getpid()));
    fs::create_directories(folder_ / "scenes");
    std::ofstream(folder_ / "scenes" / "t.raw", std::ios::binary) << std::string(200, '\x05');
  }
  void TearDown() override {
    io::ClearInterrupt();
    fs::remove_all(folder_);
  }
  std::string Scene(const std::string& text) {
    const fs::path path = folder_ / "scenes" / "scene.qfa";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static TextureQF* Texture(FileQF& scene, int index) {
    return scene.FindLattice("L")->FindMesh("M")->textures->Find(index)->item;
  }

  fs::path folder_;
};

// The size comes before the prefix because the texels are read at "Prefix:" with the size known by
// then.
std::string Textured(int index, int width, int height) {
  return "Texture: " + std::to_string(index) + "\nWidth: " + std::to_string(width) +
         "\nHeight: " + std::to_string(height) + "\nPrefix: t.raw\n";
}

TEST_F(Limits, TexelFilesAreFoundBesideTheSceneThroughLoadSceneFile) {
  const std::string path = Scene("Lattice: L\nMesh: M\n" + Textured(1, 2, 3));
  FileQF beside;
  ASSERT_TRUE(LoadSceneFile(beside, path.c_str()));
  ASSERT_NE(Texture(beside, 1)->pixels, nullptr);
  EXPECT_EQ(Texture(beside, 1)->pixelCount, 6);
  EXPECT_EQ(Texture(beside, 1)->pixels[5], 5);
  // Load alone takes them against the current directory, as it always did.
  FileQF here;
  ASSERT_TRUE(here.Load(path.c_str()));
  EXPECT_EQ(Texture(here, 1)->pixels, nullptr);
}

TEST_F(Limits, ATexturePastTheSideIsLeftWithoutItsFile) {
  const std::string path = Scene("Lattice: L\nMesh: M\n" + Textured(1, 4, 4) + Textured(2, 5, 1) +
                                 Textured(3, 1, -5) + Textured(4, -4, -4));
  FileQF scene;
  scene.limits.textureSide = 4;
  Notes notes;
  scene.listener = &notes;
  ASSERT_TRUE(LoadSceneFile(scene, path.c_str()));
  // A side equal to the limit passes. Texture 2 has only 5 texels but a side of 5, so the side
  // decides, not the area.
  EXPECT_EQ(Texture(scene, 1)->pixelCount, 16);
  EXPECT_EQ(Texture(scene, 2)->pixels, nullptr);
  EXPECT_EQ(Texture(scene, 3)->pixels, nullptr);
  EXPECT_EQ(Texture(scene, 4)->pixelCount, 16);  // -4 x -4: 16 texels, inside the side either way
  EXPECT_EQ(notes.kinds, (std::vector<NoteQF::Kind>{NoteQF::kTexelsOverSize, NoteQF::kTexelsOverSize}));
  EXPECT_EQ(notes.limits, (std::vector<int64_t>{4, 4}));
  EXPECT_EQ(scene.texelBytes, 32);
}

TEST_F(Limits, TheBudgetCountsWhatTheSceneHoldsAndAReplacedBufferOnce) {
  // 64 + 64 fits 130; the third would make 192. Texture 1 read again
  // replaces its own 64 texels, so it still fits.
  const std::string path = Scene("Lattice: L\nMesh: M\n" + Textured(1, 8, 8) + Textured(2, 8, 8) +
                                 Textured(3, 8, 8) + "Texture: 1\nPrefix: t.raw\n");
  FileQF scene;
  scene.limits.texelBudget = 130;
  Notes notes;
  scene.listener = &notes;
  ASSERT_TRUE(LoadSceneFile(scene, path.c_str()));
  EXPECT_EQ(Texture(scene, 1)->pixelCount, 64);
  EXPECT_EQ(Texture(scene, 2)->pixelCount, 64);
  EXPECT_EQ(Texture(scene, 3)->pixels, nullptr);
  // A single note shows that the second read of texture 1 passed: 128 - 64 + 64 is 128, while
  // counting it on top would give 192 and a second note.
  EXPECT_EQ(notes.kinds, std::vector<NoteQF::Kind>{NoteQF::kTexelsOverBudget});
  EXPECT_EQ(notes.amounts, std::vector<int64_t>{192});
  EXPECT_EQ(notes.limits, std::vector<int64_t>{130});
  EXPECT_EQ(scene.texelBytes, 128);
}

TEST_F(Limits, ASceneOverTheSizeLimitIsNotRead) {
  const std::string path = Scene("Lattice: L\nMesh: M\n");
  FileQF scene;
  scene.limits.sceneBytes = 10;
  EXPECT_FALSE(LoadSceneFile(scene, path.c_str()));
  EXPECT_EQ(scene.loadStatus, FileQF::kCannotOpen);
  EXPECT_EQ(scene.loadError, "is 19 bytes, more than the limit of 10 bytes (--max-scene-size)");
  EXPECT_EQ(scene.lattices, nullptr);
  // The text is 11 + 8 = 19 bytes, and a scene of exactly the limit is still read.
  scene.limits.sceneBytes = 19;
  EXPECT_TRUE(LoadSceneFile(scene, path.c_str()));
  EXPECT_EQ(scene.loadStatus, FileQF::kLoaded);
}

TEST_F(Limits, ARequestToStopEndsTheLoadAfterTheStatementItCameIn) {
  const std::string path = Scene("Lattice: L\nMesh: M\nLattice: K\n");
  FileQF scene;
  StopAt stop(2);
  scene.listener = &stop;
  EXPECT_FALSE(LoadSceneFile(scene, path.c_str()));
  EXPECT_EQ(scene.loadStatus, FileQF::kInterrupted);
  EXPECT_EQ(scene.loadError, "interrupted");
  EXPECT_NE(scene.FindLattice("L"), nullptr);
  EXPECT_NE(scene.FindLattice("L")->FindMesh("M"), nullptr);
  EXPECT_EQ(scene.FindLattice("K"), nullptr);
}

}  // namespace

namespace {

// The load's account of the texel files: one entry a name, in the order of
// first naming, whatever kept each from being read.
TEST_F(Limits, TheLoadNamesEachTexelFileOnceWithWhatItRead) {
  std::ofstream(folder_ / "scenes" / "short.raw", std::ios::binary) << std::string(3, '\x07');
  const std::string path = Scene(
      "Lattice: L\nMesh: M\n" + Textured(1, 2, 2) + Textured(2, 4, 4) + Textured(3, 3, 3) +
      "Texture: 4\nWidth: 2\nHeight: 2\nPrefix: gone.raw\nTexture: 5\nWidth: 2\nHeight: 2\nPrefix: gone.raw\n"
      "Texture: 6\nWidth: 9\nHeight: 9\nPrefix: big.raw\nTexture: 7\nWidth: 2\nHeight: 2\nPrefix: "
      "short.raw\n");
  FileQF scene;
  scene.limits.textureSide = 8;
  ASSERT_TRUE(LoadSceneFile(scene, path.c_str()));
  // Every texture named t.raw read it from its first byte.
  EXPECT_EQ(Texture(scene, 3)->pixels[8], 5);
  const std::vector<TexelFileQF>& files = scene.texelFiles.List();
  ASSERT_EQ(files.size(), 4U);
  const std::string in = (folder_ / "scenes").string() + "/";
  struct Expected {
    const char* name;
    int64_t line;
    bool opened;
    bool failed;
    int64_t bytesRead;
  };
  const Expected expected[] = {
      {"t.raw", 6, true, false, 16},
      {"gone.raw", 18, false, true, 0},
      {"big.raw", 26, false, false, 0},  // past the side: never opened
      {"short.raw", 30, true, false, 3},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, expected[i].name);
    EXPECT_EQ(files[i].path, in + expected[i].name);
    EXPECT_EQ(files[i].line, expected[i].line) << files[i].name;
    EXPECT_EQ(files[i].opened, expected[i].opened) << files[i].name;
    EXPECT_EQ(!files[i].error.empty(), expected[i].failed) << files[i].name;
    EXPECT_EQ(files[i].bytesRead, expected[i].bytesRead) << files[i].name;
  }
  // A second load starts its account afresh.
  ASSERT_TRUE(LoadSceneFile(scene, Scene("Lattice: L\n").c_str()));
  EXPECT_TRUE(scene.texelFiles.List().empty());
}

}  // namespace

namespace {

// A line of a few bytes can make a record of kilobytes: the records'
// memory has a limit, and the record past it ends the load there.
TEST_F(Limits, TheRecordsMemoryEndsTheLoadWhereItIsReached) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Lattice: L" + std::to_string(i) + "\nMesh: M\nVertex: 1 0 0 0\n";
  const std::string path = Scene(text);
  FileQF whole;
  ASSERT_TRUE(LoadSceneFile(whole, path.c_str()));
  const int64_t each = whole.recordBytes / 100;
  ASSERT_EQ(whole.recordBytes, each * 100);

  FileQF cut;
  cut.limits.recordBytes = each * 10 + each / 2;
  Notes notes;
  cut.listener = &notes;
  EXPECT_FALSE(LoadSceneFile(cut, path.c_str()));
  EXPECT_EQ(cut.loadStatus, FileQF::kOverLimit);
  EXPECT_EQ(cut.loadError, "its records would need more than the limit of " +
                               io::SizeText(each * 10 + each / 2) + " (--max-scene-memory)");
  int lattices = 0;
  for (const Frame<LatticeQF>* node = cut.lattices; node != nullptr; node = node->Next()) ++lattices;
  EXPECT_EQ(lattices, 11);  // the eleventh's mesh did not fit
  ASSERT_FALSE(notes.kinds.empty());
  EXPECT_EQ(notes.kinds.back(), NoteQF::kOverRecordLimit);
}

}  // namespace
