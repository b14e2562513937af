// SPDX-License-Identifier: MIT
// The view on a bitmap screen (the page's turn) against the animated view in
// its window: the same surface and the same screen, turn after turn.
#include "view/frame_composer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/headless_viewer.h"
#include "platform/translation/translation_utils.h"
#include "support/pixels.h"
#include "view/bitmap_screen.h"
#include "view/scene_view.h"
#include "view/startup.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* folder;  // under the tests' folder; "" for the demo's assets
  const char* background;
};

class FrameComposerTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    const std::string folder = GetParam().folder;
    fs::current_path(folder.empty() ? fs::path(QF_ASSETS) : previous_ / folder);
  }
  void TearDown() override { fs::current_path(previous_); }

  fs::path previous_;
};

// The first rows and columns the two screens share differ at the first pixel
// named, or "" when they agree.
std::string Difference(const BBitmap& a, const BBitmap& b, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (Pixel32(a, x, y) != Pixel32(b, x, y))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return "";
}

TEST_P(FrameComposerTest, SurfaceAndScreenAreTheWindowsTurnAfterTurn) {
  const char* background = GetParam().background;
  HeadlessViewerQF viewer(background, startup::kSceneFile);

  SceneViewQF view(ViewSettingsQF(),
                   std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(background, nullptr)), nullptr);
  ASSERT_EQ(view.LoadFailure(), "");
  ASSERT_EQ(view.Turning().size(), 1U);
  BitmapScreenQF screen(startup::kPictureWidth, startup::kPictureHeight);
  screen.Paint(view.Composer().Background());

  const BBitmap& surface = view.Composer().Surface();
  const BBitmap& windowSurface = viewer.View().Scene().Composer().Surface();
  for (int turn = 1; turn <= 120; ++turn) {
    viewer.Turn();
    view.Turn(ViewRequestsQF(), &screen.View());
    ASSERT_EQ(std::memcmp(surface.Bits(), windowSurface.Bits(), surface.BitsLength()), 0)
        << "surface, turn " << turn;
    ASSERT_EQ(Difference(screen.Pixels(), viewer.Screen(), startup::kPictureWidth, startup::kPictureHeight),
              "")
        << "screen, turn " << turn;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameComposerTest,
                         ::testing::Values(Case{"Demo", "", "OxbelKiosk.jpeg"},
                                           Case{"TwoLattices", "app/data", "OxbelKiosk.jpeg"},
                                           Case{"NoBackground", "app/data", "missing.jpeg"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameComposer, PaintScreenTilesASmallBackgroundFromTheTopLeft) {
  auto image = std::make_unique<BBitmap>(BRect(0, 0, 2, 1), B_RGB32);
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 3; ++x) SetPixel32(*image, x, y, 0xff000000u | static_cast<uint32_t>(y * 3 + x));
  }
  FrameComposerQF composer(7, 5, std::move(image), kPlainBackground);
  BitmapScreenQF screen(8, 6);
  screen.Paint(composer.Background());
  // A frame that redraws the whole screen copies the compose bitmap to it,
  // which holds the same repeated image.
  for (const bool framed : {false, true}) {
    if (framed) {
      composer.CopyWholeNext();
      composer.Draw();
      composer.Copy(screen.View());
    }
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(Pixel32(screen.Pixels(), x, y), 0xff000000u | static_cast<uint32_t>(y % 2 * 3 + x % 3))
            << x << ", " << y << (framed ? " after a frame" : "");
      }
    }
  }
}

}  // namespace
