// SPDX-License-Identifier: MIT
// The scene watch on real files: which saves it reports, and when.
#include "app/scene_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class SceneWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_watch_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "real");
    Write("real/scene.qfa", "Lattice: A\n");
    Write("real/other.qfa", "Lattice: B\n");
  }
  void TearDown() override { fs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // Whether the watch reports a save within half a second: it reads the
  // events as it is asked, and reports once they have settled.
  static bool Reports(SceneWatchQF& watch) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
      if (watch.Changed()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  fs::path folder_;
};

TEST_F(SceneWatchTest, SavesInPlaceByRenameAndThroughALink) {
  fs::create_symlink(fs::path("real") / "scene.qfa", folder_ / "link.qfa");
  struct Case {
    const char* watched;
    const char* saved;
    bool rename;
    bool reported;
  };
  const Case cases[] = {
      {"real/scene.qfa", "real/scene.qfa", false, true},
      {"real/scene.qfa", "real/scene.qfa", true, true},
      {"real/scene.qfa", "real/other.qfa", false, false},
      // A link is saved through: the file it leads to changes, not the link.
      {"link.qfa", "real/scene.qfa", false, true},
      {"link.qfa", "real/scene.qfa", true, true},
      {"link.qfa", "real/other.qfa", false, false},
  };
  for (const Case& c : cases) {
    SceneWatchQF watch({(folder_ / c.watched).string()});
    ASSERT_TRUE(watch.Working());
    EXPECT_FALSE(watch.Changed());
    if (c.rename) {
      Write("real/new.tmp", "Lattice: C\n");
      fs::rename(folder_ / "real/new.tmp", folder_ / c.saved);
    } else {
      Write(c.saved, "Lattice: D\n");
    }
    EXPECT_EQ(Reports(watch), c.reported) << c.watched << " with " << c.saved << (c.rename ? " renamed" : "");
    // Reported once.
    EXPECT_FALSE(watch.Changed()) << c.watched;
  }
}

}  // namespace
