// SPDX-License-Identifier: MIT
// The view's turn as its two kinds of front end run it: the window's, which
// gathers the requests until the next turn (a paused one wakes for them),
// and the page's, which applies each request as its key comes and turns at
// the next displayed frame. Over long sequences of keys and frames the two
// show the same surface and screen after every event.
#include "view/scene_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "view/bitmap_screen.h"

namespace {

// A view on a bitmap screen.
struct Shown {
  explicit Shown(const ViewSettingsQF& settings)
      : view(settings, nullptr, nullptr), screen(settings.width, settings.height) {
    screen.Paint(view.Composer().Background());
  }
  SceneViewQF view;
  BitmapScreenQF screen;
};

bool SameBytes(const BBitmap& a, const BBitmap& b) {
  return a.BitsLength() == b.BitsLength() && std::memcmp(a.Bits(), b.Bits(), a.BitsLength()) == 0;
}

// The window's way: requests wait, in the order asked, for the next turn,
// which carries them out in that order; a paused view turns as soon as one
// comes.
class WindowWay {
 public:
  explicit WindowWay(Shown& shown) : shown_(shown) {}
  void Key(const ViewRequestsQF& asked) {
    pending_.push_back(asked);
    if (shown_.view.Paused()) Turn();
  }
  void Frame() {
    if (!shown_.view.Paused()) Turn();
  }

 private:
  void Turn() {
    AppliedQF applied;
    for (const ViewRequestsQF& asked : pending_) applied.Add(shown_.view.Apply(asked, &shown_.screen.View()));
    shown_.view.Advance(applied, &shown_.screen.View());
    pending_.clear();
  }
  Shown& shown_;
  std::vector<ViewRequestsQF> pending_;
};

// The page's way: each request is applied as its key comes, and the rest of
// the turn follows at the next frame, or at once when the last turn left the
// view paused.
class PageWay {
 public:
  explicit PageWay(Shown& shown) : shown_(shown) {}
  void Key(const ViewRequestsQF& asked) {
    pending_.Add(shown_.view.Apply(asked, &shown_.screen.View()));
    if (waiting_) Advance();
  }
  void Frame() { Advance(); }

 private:
  void Advance() {
    shown_.view.Advance(pending_, &shown_.screen.View());
    pending_ = AppliedQF();
    waiting_ = shown_.view.Paused();
  }
  Shown& shown_;
  AppliedQF pending_;
  bool waiting_ = false;  // paused since the last turn, as a paused window waits
};

struct Scene {
  const char* name;
  bool fit;
};

class TwoFrontEnds : public testing::TestWithParam<Scene> {};

TEST_P(TwoFrontEnds, ShowTheSameFramesForTheSameKeys) {
  ViewSettingsQF settings;
  settings.scene = std::string(QF_TEST_DATA) + "/../app/data/circumvent.qfa";
  settings.fit = GetParam().fit;
  settings.chooseTurning = GetParam().fit;
  settings.pauseAfter = 2;
  Shown window(settings);
  Shown page(settings);
  ASSERT_EQ(window.view.LoadFailure(), "");
  WindowWay windowWay(window);
  PageWay pageWay(page);

  std::mt19937 random(20270102);
  for (int event = 0; event < 400; ++event) {
    const uint32_t roll = random() % 16;
    std::string what = "frame";
    // Both act at once on a frame, and on a key that a paused window wakes
    // for; a running window carries a key out at its next frame.
    const bool atOnce = roll < 7 || window.view.Paused();
    if (roll < 7) {
      windowWay.Frame();
      pageWay.Frame();
    } else {
      ViewRequestsQF asked;
      switch (roll) {
        case 7:
          asked.togglePause = true;
          what = "pause";
          break;
        case 8:
        case 9:
          asked.steps = 1;
          what = "step";
          break;
        case 10:
          asked.rotateX = static_cast<int>(random() % 21) - 10;
          asked.rotateY = static_cast<int>(random() % 21) - 10;
          what = "rotate";
          break;
        case 11:
          asked.zoom = random() % 2 == 0 ? 1 : -1;
          what = "zoom";
          break;
        case 12:
          asked.restart = true;
          what = "restart";
          break;
        case 13:
          asked.reload = true;
          what = "reload";
          break;
        default:
          asked.steps = 1;
          asked.rotateY = 5;
          what = "step and rotate";
          break;
      }
      windowWay.Key(asked);
      pageWay.Key(asked);
    }
    if (!atOnce) continue;
    ASSERT_EQ(window.view.Turns(), page.view.Turns()) << "event " << event << ": " << what;
    ASSERT_EQ(window.view.Paused(), page.view.Paused()) << "event " << event << ": " << what;
    ASSERT_TRUE(SameBytes(window.view.Composer().Surface(), page.view.Composer().Surface()))
        << "event " << event << ": " << what;
    ASSERT_TRUE(SameBytes(window.screen.Pixels(), page.screen.Pixels())) << "event " << event << ": " << what;
  }
}

INSTANTIATE_TEST_SUITE_P(, TwoFrontEnds, testing::Values(Scene{"AsTheDemo", false}, Scene{"Fitted", true}),
                         [](const testing::TestParamInfo<Scene>& info) {
                           return std::string(info.param.name);
                         });

// A scene that cannot be read still gives a view: the plain background,
// nothing turning, and the reason.
TEST(SceneView, AMissingSceneIsAPlainFrameAndSaysWhy) {
  ViewSettingsQF settings;
  settings.scene = std::string(QF_TEST_DATA) + "/none.qfa";
  Shown shown(settings);
  EXPECT_EQ(shown.view.LoadFailure(), "cannot read the scene file: No such file or directory");
  EXPECT_FALSE(shown.view.NothingTurns());  // no lattice at all
  EXPECT_TRUE(shown.view.Turning().empty());
  const TurnResultQF done = shown.view.Turn(ViewRequestsQF(), &shown.screen.View());
  EXPECT_EQ(done.frames, 1);
  EXPECT_TRUE(SameBytes(shown.view.Composer().Composed(), shown.view.Composer().Background()));
}

}  // namespace
