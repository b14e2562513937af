// SPDX-License-Identifier: MIT
// The loader survives hostile input: every file under data/hostile/ and a
// few large ones made here (a 10 MB file of one line and the like). Under the
// sanitizer build this also shows that nothing crashes, reads out of bounds
// or leaks; each load must also end promptly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader/file.h"
#include "scene_text.h"

namespace {

namespace fs = std::filesystem;

// Far above what any of these takes, even under the sanitizers.
constexpr double kMaxSeconds = 60.0;

struct Counter : ListenerQF {
  int64_t notes = 0;
  int64_t lastLine = 0;
  void Note(const NoteQF& note) override {
    ++notes;
    EXPECT_GE(note.line, lastLine);  // statements come in file order
    EXPECT_GE(note.at, note.line);
    lastLine = note.line;
  }
};

// Loads the file twice, without and with a listener, and expects the same
// scene both times and a prompt end.
void SurvivesLoading(const fs::path& file) {
  const auto start = std::chrono::steady_clock::now();
  FileQF plain;
  const bool loaded = plain.Load(file.c_str());
  FileQF heard;
  Counter counter;
  heard.listener = &counter;
  EXPECT_EQ(heard.Load(file.c_str()), loaded) << file;
  EXPECT_TRUE(loaded) << file;
  EXPECT_EQ(SceneText(plain), SceneText(heard)) << file;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), kMaxSeconds) << file;
}

TEST(Hostile, EveryFixtureLoads) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator("data/hostile")) files.push_back(entry.path());
  ASSERT_GE(files.size(), 10u);
  for (const fs::path& file : files) SurvivesLoading(file);
}

class Made : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_hostile_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A file of size bytes: head, then body repeated, cut at size.
  fs::path Write(const char* name, const std::string& head, const std::string& body, size_t size) {
    const fs::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary);
    std::string data = head;
    while (data.size() < size) data += body;
    data.resize(size);
    out << data;
    return path;
  }

  fs::path folder_;
};

constexpr size_t kTenMegabytes = 10u << 20;

TEST_F(Made, TenMegabytesOfOneLine) {
  SurvivesLoading(Write("letters.qfa", "", "abcdefghij", kTenMegabytes));
  SurvivesLoading(Write("name.qfa", "Lattice: ", "n", kTenMegabytes));
  SurvivesLoading(Write("spaces.qfa", "", " ", kTenMegabytes));
  SurvivesLoading(Write("tabs.qfa", "Lattice: L\nOrigin: 1", "\t", kTenMegabytes));
}

TEST_F(Made, TenMegabytesOfOneTriangle) {
  const fs::path file =
      Write("triangle.qfa", "Lattice: L\nMesh: A\nVertex: 1 0 0 0\nTriangle: 1", " 1", kTenMegabytes);
  SurvivesLoading(file);
  FileQF scene;
  ASSERT_TRUE(scene.Load(file.c_str()));
  ASSERT_NE(scene.triangles, nullptr);
  EXPECT_EQ(scene.triangles->item->vertexCount, 5);
}

TEST_F(Made, TenMegabytesOfEmptyLines) {
  SurvivesLoading(Write("feeds.qfa", "", "\n", kTenMegabytes));
  SurvivesLoading(Write("crlf.qfa", "", "\r\n", kTenMegabytes));
}

}  // namespace
