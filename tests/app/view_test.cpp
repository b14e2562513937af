// SPDX-License-Identifier: MIT
// The animated view, headless, turn by turn: what the compose bitmap and the
// window hold after each turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/animated_view.h"
#include "kit/application.h"
#include "kit/color_map.h"
#include "kit/window.h"
#include "platform/headless/headless_display.h"
#include "platform/translation/translation_utils.h"
#include "support/pixels.h"

namespace {

namespace fs = std::filesystem;

// Builds the view on a headless display, runs its turns one by one and checks every result pixel
// by pixel. The fixture's Open makes the application, window and view from a scene folder.
// Expected colours come from the view's own bitmaps: the surface holds palette indices, the
// background is what gets restored, and the composed bitmap is what gets copied to the window.
// Rectangles read from the lattices after a turn decide which of these applies at a pixel. A
// second fixture delays Open until a test has filled a temporary folder with its files.
constexpr uint32_t kMarker = 0xff0a0b0c;

// The view in a window as the viewer makes them, but not shown and without
// its thread: each Turn is one turn of the loop. Files come from `folder`
// (the fixture scene holds the lattices "Tazu" and "Pier").
class ViewTest : public ::testing::Test {
 protected:
  void Open(const fs::path& folder) {
    // Saved before the change of folder, because TearDown goes back to it. The change itself must
    // come before the view is built, since the view opens its files by bare name.
    previous_ = fs::current_path();
    fs::current_path(folder);
    app_ = std::make_unique<BApplication>("application/x-vnd.test", std::make_unique<HeadlessDisplayQF>());
    window_ = new BWindow(BRect(100, 100, 580, 460), "QF", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
    ViewQF::Settings settings;
    settings.animate = false;
    view_ = new ViewQF(BRect(0, 0, 480, 360), "QFviewer", settings);
    window_->AddChild(view_);
    // The window is not shown, so its first paint is asked for here. Tests read the screen before
    // any turn and expect the backdrop there.
    window_->Redraw();
  }
  void SetUp() override { Open("app/data"); }
  void TearDown() override {
    // The window goes before the application it was made under. The view was handed over with
    // AddChild and goes with its window, so it is not deleted here.
    delete window_;
    app_.reset();
    fs::current_path(previous_);
  }

  // What the view owns, through its scene view.
  RenderQF& Renderer() const { return view_->Scene().Renderer(); }
  BBitmap& Surface() const { return view_->Scene().Composer().Surface(); }
  BBitmap& Composed() const { return view_->Scene().Composer().Composed(); }
  const BBitmap& Background() const { return view_->Scene().Composer().Background(); }
  // Null when nothing turns, which the cases with bad files rely on.
  LatticeQF* Lattice() const {
    const std::vector<LatticeQF*>& turning = view_->Scene().Turning();
    return turning.empty() ? nullptr : turning.front();
  }

  // Walks the renderer's linked list and copies each lattice's present rectangle, so call it again
  // after each turn. The rectangles are not clipped: after the first turn they start at -4,
  // outside the bitmap.
  std::vector<PixelRect> Rects() const {
    std::vector<PixelRect> rects;
    for (::Frame<LatticeQF>* node = Renderer().lattices; node != nullptr; node = node->Next()) {
      const LatticeQF& l = *node->item;
      rects.push_back({l.left, l.top, l.right, l.bottom});
    }
    return rects;
  }

  static bool Inside(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects) {
      // Right and bottom edges belong to the rectangle: one from -4 to 4 is 9 pixels wide, 5 of
      // them on the bitmap.
      if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
    }
    return false;
  }

  // The surface over `under` at (x, y): its colour unless it is 255.
  uint32_t Over(int x, int y, uint32_t under) const {
    const uint8_t index = Index8(Surface(), x, y);
    return index == B_TRANSPARENT_MAGIC_CMAP8 ? under : kSystemColorMap[index];
  }

  // The backdrop as the window paints it: the background tiled over the
  // view's 481 x 361 pixels.
  uint32_t Backdrop(int x, int y) const { return Pixel32(Background(), x % 480, y % 360); }

  fs::path previous_;
  std::unique_ptr<BApplication> app_;
  BWindow* window_ = nullptr;
  ViewQF* view_ = nullptr;
};

TEST_F(ViewTest, BuildsWhatTheViewerShows) {
  ASSERT_NE(Lattice(), nullptr);
  EXPECT_EQ(Lattice(), Renderer().FindLattice("Tazu"));
  EXPECT_EQ(Surface().ColorSpace(), B_CMAP8);
  EXPECT_EQ(Composed().ColorSpace(), B_RGB32);
  // Bounds are inclusive, so a right edge of 479 means 480 pixels.
  EXPECT_EQ(Surface().Bounds().right, 479);
  EXPECT_EQ(Composed().Bounds().bottom, 359);
  EXPECT_EQ(Renderer().width, 479);
  EXPECT_EQ(Renderer().height, 359);
  EXPECT_STREQ(Renderer().BView::Name(), "RenderQF");
  EXPECT_EQ(view_->ViewBitmap(), &Background());
  EXPECT_EQ(Lattice()->scaleX, 2.0f);
  // A sample of every seventh pixel is enough here; the tests of later turns compare the whole
  // bitmap.
  for (int y = 0; y < 360; y += 7) {
    for (int x = 0; x < 480; x += 7) ASSERT_EQ(Pixel32(Composed(), x, y), Pixel32(Background(), x, y));
  }
  const BBitmap& screen = window_->Screen();
  ASSERT_EQ(screen.PixelWidth(), 481);
  ASSERT_EQ(screen.PixelHeight(), 361);
  for (int y = 0; y < 361; ++y) {
    for (int x = 0; x < 481; ++x) ASSERT_EQ(Pixel32(screen, x, y), Backdrop(x, y)) << x << ", " << y;
  }
}

TEST_F(ViewTest, FirstTurnRestoresTheOriginPixelAndTheSquare) {
  // Overwrites the whole compose bitmap, so a pixel that still holds the marker was not restored
  // by the turn.
  Fill32(Composed(), kMarker);
  view_->Turn();
  for (const PixelRect& r : Rects()) {
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 4);
  }
  const BBitmap& compose = Composed();
  const BBitmap& screen = window_->Screen();
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 480; ++x) {
      const uint32_t restored = x == 0 && y == 0 ? Pixel32(Background(), 0, 0) : kMarker;
      // The part of the -4 to 4 rectangles that lies on the bitmap, 5 x 5 pixels.
      const bool square = x <= 4 && y <= 4;
      ASSERT_EQ(Pixel32(compose, x, y), square ? Over(x, y, restored) : restored) << x << ", " << y;
      // Outside the square the window must still show the backdrop. Had the turn copied more than
      // the rectangles, the marker would appear there.
      ASSERT_EQ(Pixel32(screen, x, y), square ? Pixel32(compose, x, y) : Backdrop(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(ViewTest, LaterTurnsCompositeEachLatticeInItsRectangle) {
  const BBitmap& compose = Composed();
  const BBitmap& background = Background();
  // What the window should show: the backdrop, with each turn's rectangles
  // copied from the compose bitmap.
  std::vector<uint32_t> screen(481 * 361);
  for (int y = 0; y < 361; ++y) {
    for (int x = 0; x < 481; ++x) screen[y * 481 + x] = Backdrop(x, y);
  }
  for (int turn = 1; turn <= 12; ++turn) {
    view_->Turn();
    const std::vector<PixelRect> rects = Rects();
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 480; ++x) {
        // Only this turn's rectangles are copied, so a pixel outside them keeps what an earlier
        // turn left in the window. That is why the model is carried from turn to turn and not
        // rebuilt.
        if (Inside(rects, x, y)) screen[y * 481 + x] = Pixel32(compose, x, y);
        // The compose bitmap after the first turn has its own test above. The skip comes after the
        // copy into the model, because the window is compared on the first turn too.
        if (turn == 1) continue;
        const uint32_t expected =
            Inside(rects, x, y) ? Over(x, y, Pixel32(background, x, y)) : Pixel32(background, x, y);
        ASSERT_EQ(Pixel32(compose, x, y), expected) << "turn " << turn << " at " << x << ", " << y;
      }
    }
    // Covers the last column and row as well, which the compose bitmap does not have and no turn
    // may change.
    for (int y = 0; y < 361; ++y) {
      for (int x = 0; x < 481; ++x) {
        ASSERT_EQ(Pixel32(window_->Screen(), x, y), screen[y * 481 + x])
            << "turn " << turn << " at " << x << ", " << y;
      }
    }
  }
  // Both lattices reached the screen: each rectangle holds drawn pixels.
  const std::vector<PixelRect> rects = Rects();
  ASSERT_EQ(rects.size(), 2u);
  for (const PixelRect& r : rects) {
    int drawn = 0;
    // Clamped to the surface, since a rectangle may reach past its edges and the pixels there
    // cannot be read.
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, 359); ++y) {
      for (int x = std::max(r.left, 0); x <= std::min(r.right, 479); ++x)
        drawn += Index8(Surface(), x, y) != 255;
    }
    EXPECT_GT(drawn, 100) << "rectangle " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom;
  }
}

TEST_F(ViewTest, TurnsOnlyTheAnimatedLattice) {
  const LatticeQF* pier = Renderer().FindLattice("Pier");
  ASSERT_NE(pier, nullptr);
  // More than a full circle, so the wrap is tested too: 400 turns leave X and Z at 40, and Y,
  // which moves two degrees a turn, at 80.
  for (int turn = 0; turn < 400; ++turn) view_->Turn();
  EXPECT_EQ(Lattice()->angleX, 400 % 360);
  EXPECT_EQ(Lattice()->angleY, 800 % 360);
  EXPECT_EQ(Lattice()->angleZ, 400 % 360);
  EXPECT_EQ(pier->angleX, 0);
  EXPECT_EQ(pier->angleY, 0);
}

// A folder of its own for the cases with missing or odd files.
class BadFilesTest : public ViewTest {
 protected:
  // Does not call Open, unlike the base class: each test writes its files first and then opens the
  // folder itself.
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("qf_view_test_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Must come first: it closes the view and leaves the folder, which is then no longer the
    // current one when it is removed.
    ViewTest::TearDown();
    fs::remove_all(folder_);
  }
  void Write(const char* name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Open reads it.
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  // A relative source is resolved against the current folder, so copy before Open changes it. An
  // existing target makes copy_file throw.
  void Copy(const char* from, const char* to) { fs::copy_file(fs::absolute(from), folder_ / to); }
  fs::path folder_;
};

// Keeps only lines that end in a newline: "a\nb" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST_F(BadFilesTest, MissingFilesAreSaidOnceAndTheViewStillRuns) {
  ::testing::internal::CaptureStderr();
  // Runs while stderr is captured, because the complaints are written as the view is built.
  Open(folder_);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "quillfen: OxbelKiosk.jpeg: No such file or directory; the background is plain");
  EXPECT_EQ(lines[1],
            "quillfen: circumvent.qfa: cannot read the scene file: No such file or directory; nothing turns");
  EXPECT_EQ(Lattice(), nullptr);
  ASSERT_EQ(Background().PixelWidth(), 480);
  ASSERT_EQ(Background().PixelHeight(), 360);
  // Whatever colour the first pixel has is the reference here; the next test pins its value.
  const uint32_t plain = Pixel32(Background(), 0, 0);
  for (int turn = 0; turn < 3; ++turn) view_->Turn();
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 480; ++x) {
      ASSERT_EQ(Pixel32(Composed(), x, y), plain);
      ASSERT_EQ(Pixel32(window_->Screen(), x, y), plain);
    }
  }
}

TEST_F(BadFilesTest, UndecodableBackgroundAndSceneWithoutTazu) {
  Write("OxbelKiosk.jpeg", "GIF89a, not a photograph");
  Write("circumvent.qfa", "Lattice: Pier\nMesh: M\nEnd: Mesh\nEnd: Lattice\n");
  ::testing::internal::CaptureStderr();
  Open(folder_);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "quillfen: OxbelKiosk.jpeg: is neither a JPEG nor a PNG image; the background is plain");
  EXPECT_EQ(lines[1], "quillfen: circumvent.qfa: warning: no lattice named \"Tazu\"; nothing turns");
  EXPECT_EQ(Lattice(), nullptr);
  ASSERT_NE(Renderer().FindLattice("Pier"), nullptr);
  // The second turn also goes through restoring what the first one covered.
  view_->Turn();
  view_->Turn();
  // Pier has no vertices: nothing is drawn, and both the compose bitmap and
  // the window hold the plain colour, (51, 51, 102), everywhere.
  constexpr uint32_t kPlain = 0xff333366;
  for (int y = 0; y < 361; ++y) {
    for (int x = 0; x < 481; ++x) {
      // The window is one pixel wider and taller than the two bitmaps, so its last column and row
      // are checked on their own.
      if (x < 480 && y < 360) {
        ASSERT_EQ(Index8(Surface(), x, y), 255) << x << ", " << y;
        ASSERT_EQ(Pixel32(Composed(), x, y), kPlain) << x << ", " << y;
      }
      ASSERT_EQ(Pixel32(window_->Screen(), x, y), kPlain) << x << ", " << y;
    }
  }
}

TEST_F(BadFilesTest, SmallerBackgroundIsRepeatedOverTheView) {
  Copy("platform/data/gradient_37x23.jpeg", "OxbelKiosk.jpeg");
  Copy("app/data/circumvent.qfa", "circumvent.qfa");
  Copy("app/data/checks.raw", "checks.raw");
  ::testing::internal::CaptureStderr();
  Open(folder_);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Decoded again from the folder Open has made current, as a reference independent of the view's
  // bitmaps.
  const std::unique_ptr<BBitmap> image(BTranslationUtils::GetBitmap("OxbelKiosk.jpeg", nullptr));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->PixelWidth(), 37);
  ASSERT_EQ(image->PixelHeight(), 23);
  // At window column 480 this gives image column 480 % 37 = 36. The window must therefore repeat
  // the small image itself; repeating a 480-pixel copy would show column 0 there.
  const auto tile = [&image](int x, int y) { return Pixel32(*image, x % 37, y % 23); };
  // The window and the compose bitmap start with the image repeated from the
  // top left, and every later turn restores it under the last rectangles, so
  // no pixel keeps an earlier frame.
  for (int y = 0; y < 361; ++y) {
    for (int x = 0; x < 481; ++x) {
      ASSERT_EQ(Pixel32(window_->Screen(), x, y), tile(x, y)) << x << ", " << y;
      if (x < 480 && y < 360) {
        ASSERT_EQ(Pixel32(Composed(), x, y), tile(x, y)) << x << ", " << y;
      }
    }
  }
  int drawn = 0;
  for (int turn = 1; turn <= 12; ++turn) {
    view_->Turn();
    if (turn == 1) continue;
    const std::vector<PixelRect> rects = Rects();
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 480; ++x) {
        const bool inside = Inside(rects, x, y);
        drawn += inside && Index8(Surface(), x, y) != 255;
        ASSERT_EQ(Pixel32(Composed(), x, y), inside ? Over(x, y, tile(x, y)) : tile(x, y))
            << "turn " << turn << " at " << x << ", " << y;
      }
    }
  }
  // Without a drawn pixel the comparisons above would pass on the bare background alone.
  EXPECT_GT(drawn, 0);
}

}  // namespace
