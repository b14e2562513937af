// SPDX-License-Identifier: MIT
// qf render --gif and --png-sequence: the frames are the turns the PNG
// would show, frame 1 at the turn --turns names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoded_images.h"
#include "run_qf.h"
#include "support/nearest_color.h"

namespace {

namespace fs = std::filesystem;

class Animation : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_animation_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// A fitted scene over a plain colour has few colours: the GIF holds every
// frame exactly, and frame k is the sequence's PNG k and the PNG of turn
// 3 + k - 1.
TEST_F(Animation, FramesAreTheTurnsExactlyWhereTheColorsFit) {
  const std::string scene = QF_ASSETS "/circumvent.qfa";
  const QfRun run = RunQf("render " + scene + " --turns 3 --frames 4 --gif " + At("a.gif") +
                          " --png-sequence " + At("f-%02d.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Gif gif;
  ASSERT_TRUE(ReadGif(At("a.gif"), &gif));
  EXPECT_EQ(gif.width, 481);
  EXPECT_EQ(gif.height, 361);
  ASSERT_EQ(gif.frames.size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    const std::string png = At("turn.png");
    ASSERT_EQ(RunQf("render " + scene + " --turns " + std::to_string(2 + k) + " --png " + png).status, 0);
    const Frame turn = ReadPng(png);
    char name[16];
    std::snprintf(name, sizeof name, "f-%02d.png", k);
    EXPECT_EQ(ReadPng(At(name)), turn) << name;
    EXPECT_EQ(gif.frames[static_cast<size_t>(k - 1)], turn) << "frame " << k;
  }
  EXPECT_FALSE(fs::exists(At("f-05.png")));
}

// The demo over its photograph has more colours than a GIF holds: the
// first frame is the PNG of the same turn, each pixel the nearest colour of
// the one palette.
TEST_F(Animation, DemoFirstFrameIsThePngUpToThePalette) {
  ASSERT_EQ(RunQf("render --frames 3 --gif " + At("demo.gif")).status, 0);
  ASSERT_EQ(RunQf("render --png " + At("demo.png")).status, 0);
  Gif gif;
  ASSERT_TRUE(ReadGif(At("demo.gif"), &gif));
  ASSERT_EQ(gif.frames.size(), 3u);
  const Frame png = ReadPng(At("demo.png"));
  ASSERT_EQ(png.size(), gif.frames[0].size());
  size_t wrong = 0;
  for (size_t i = 0; i < png.size(); ++i) wrong += gif.frames[0][i] != Nearest(gif.colorMap, png[i]);
  EXPECT_EQ(wrong, 0u);
}

// No turn at all is still a picture: the window before any frame, here the
// plain colour (51, 51, 102) whole.
TEST_F(Animation, NoTurnIsTheWindowBeforeAnyFrame) {
  const QfRun run =
      RunQf(std::string("render ") + QF_ASSETS "/circumvent.qfa --turns 0 --png " + At("zero.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadPng(At("zero.png")), Frame(481 * 361, 0x333366));
}

TEST_F(Animation, BadPatternsAndClashesAreRefused) {
  const QfRun noNumber = RunQf("render --png-sequence " + At("frame.png"));
  EXPECT_EQ(noNumber.status, 2);
  EXPECT_EQ(noNumber.err,
            "qf render: --png-sequence: \"" + At("frame.png") +
                "\" needs one %d (or %04d and the like) for the frame number, and no other %\n");
  EXPECT_EQ(RunQf("render --png-sequence '" + At("f%s.png") + "'").status, 2);
  EXPECT_EQ(RunQf("render --frames 0 --gif " + At("a.gif")).status, 2);
  const QfRun clash = RunQf("render --gif " + At("same") + " --png " + At("same"));
  EXPECT_EQ(clash.status, 2);
  EXPECT_EQ(clash.err, "qf render: " + At("same") + ": the GIF and the PNG would be the same file\n");
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
