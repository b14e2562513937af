// SPDX-License-Identifier: MIT
// The viewer's controls on the headless view, turn by turn: pause and step,
// back to the start, zoom, rotation and reload, held by the frames they give.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_viewer.h"
#include "app/view_options.h"

namespace {

// The demo scene, fitted to the view as `quillfen SCENE` shows it.
ViewQF::Settings Fitted() {
  ViewQF::Settings settings;
  settings.view.scene = QF_ASSETS "/circumvent.qfa";
  settings.background.clear();
  settings.view.fit = true;
  settings.view.chooseTurning = true;
  return settings;
}

std::vector<uint8_t> Bytes(const BBitmap& bitmap) {
  const auto* bits = static_cast<const uint8_t*>(bitmap.Bits());
  return {bits, bits + static_cast<size_t>(bitmap.BytesPerRow()) * static_cast<size_t>(bitmap.PixelHeight())};
}

std::vector<uint8_t> Surface(HeadlessViewerQF& viewer) {
  return Bytes(viewer.View().Scene().Composer().Surface());
}

std::vector<uint8_t> Screen(HeadlessViewerQF& viewer) {
  return Bytes(viewer.Screen());
}

void Ask(HeadlessViewerQF& viewer, ViewQF::Requests requests) {
  viewer.View().Request(requests);
  viewer.Turn();
}

TEST(Controls, PausedTheFrameStaysAndAStepTurnsOnce) {
  HeadlessViewerQF viewer(Fitted());
  for (int i = 0; i < 5; ++i) viewer.Turn();
  ViewQF::Requests pause;
  pause.togglePause = true;
  Ask(viewer, pause);
  ASSERT_TRUE(viewer.View().Paused());
  const int64_t turns = viewer.View().Turns();
  const std::vector<uint8_t> still = Screen(viewer);
  for (int i = 0; i < 3; ++i) viewer.Turn();
  EXPECT_EQ(viewer.View().Turns(), turns);
  EXPECT_EQ(Screen(viewer), still);

  ViewQF::Requests step;
  step.steps = 1;
  Ask(viewer, step);
  EXPECT_EQ(viewer.View().Turns(), turns + 1);
  EXPECT_NE(Screen(viewer), still);
  viewer.Turn();
  EXPECT_EQ(viewer.View().Turns(), turns + 1);
}

// Back to the start: the turn count, the angles and the zoom are the
// start's, so the frames that follow are a fresh view's.
TEST(Controls, BackToTheStartGivesAFreshViewsFrames) {
  // One application at a time: the fresh view's frames first, drawn where
  // it is placed and then turned.
  std::vector<std::vector<uint8_t>> fresh;
  {
    HeadlessViewerQF viewer(Fitted());
    viewer.View().Scene().DrawPlaced(&viewer.View());
    fresh.push_back(Screen(viewer));
    for (int i = 0; i < 3; ++i) {
      viewer.Turn();
      fresh.push_back(Screen(viewer));
    }
  }
  HeadlessViewerQF used(Fitted());
  for (int i = 0; i < 7; ++i) used.Turn();
  ViewQF::Requests zoom;
  zoom.zoom = 3;
  Ask(used, zoom);
  ViewQF::Requests restart;
  restart.restart = true;
  used.View().Request(restart);
  for (int i = 0; i < 4; ++i) {
    used.Turn();
    EXPECT_EQ(used.View().Turns(), i);
    EXPECT_EQ(Screen(used), fresh[static_cast<size_t>(i)]) << "turn " << i;
  }
}

// Zooming in and out again, and rotating there and back, leave the scene
// where it was; each on its own moves it.
TEST(Controls, ZoomAndRotationComeBack) {
  HeadlessViewerQF viewer(Fitted());
  for (int i = 0; i < 4; ++i) viewer.Turn();
  ViewQF::Requests pause;
  pause.togglePause = true;
  Ask(viewer, pause);
  const std::vector<uint8_t> before = Surface(viewer);

  ViewQF::Requests in, out, there, back;
  in.zoom = 2;
  out.zoom = -2;
  there.rotateX = 30;
  there.rotateY = -40;
  back.rotateX = -30;
  back.rotateY = 40;
  Ask(viewer, in);
  EXPECT_NE(Surface(viewer), before);
  Ask(viewer, out);
  EXPECT_EQ(Surface(viewer), before);
  Ask(viewer, there);
  EXPECT_NE(Surface(viewer), before);
  Ask(viewer, back);
  EXPECT_EQ(Surface(viewer), before);
}

// A reload of an unchanged file keeps the angles and the zoom: the frame
// is the one before it.
TEST(Controls, ReloadKeepsTheRotationAndZoom) {
  HeadlessViewerQF viewer(Fitted());
  for (int i = 0; i < 6; ++i) viewer.Turn();
  ViewQF::Requests pause;
  pause.togglePause = true;
  pause.zoom = 1;
  Ask(viewer, pause);
  const std::vector<uint8_t> before = Surface(viewer);
  ViewQF::Requests reload;
  reload.reload = true;
  Ask(viewer, reload);
  EXPECT_EQ(Surface(viewer), before);
}

}  // namespace

namespace {

// The options C prints for where the keys took a view, read back as the
// programs read them: a fresh view run by them shows the same screen, at
// any turn and after any keys, paused or not.
TEST(Controls, PrintedOptionsDrawTheFrameShown) {
  ViewQF::Requests pause;
  pause.togglePause = true;
  ViewQF::Requests up;
  up.rotateX = 5;
  ViewQF::Requests left;
  left.rotateY = -25;
  ViewQF::Requests in;
  in.zoom = 2;
  ViewQF::Requests out;
  out.zoom = -3;
  ViewQF::Requests step;
  step.steps = 1;
  ViewQF::Requests restart;
  restart.restart = true;
  struct Case {
    const char* name;
    std::vector<ViewQF::Requests> keys;  // a request a turn
    int after;                           // plain turns after the keys
  };
  const Case cases[] = {
      {"turns alone", {}, 0},
      {"paused, rotated and zoomed", {pause, up, left, in}, 0},
      {"paused, a key at a time", {pause, up, up, left, in, in}, 0},
      {"paused, rotated, then stepped", {pause, up, in, step, step}, 0},
      {"rotated while turning", {left, up, out}, 0},
      {"rotated while turning, turning on", {left, up}, 5},
      {"back to the start while paused", {pause, left, restart}, 0},
      {"paused and zoomed out", {pause, out, out}, 0},
  };
  // 79 turns: late enough for the painter's order of the frames before the
  // keys to tell in the frames after them.
  for (const int before : {3, 79}) {
    for (const Case& c : cases) {
      std::string printed;
      std::vector<uint8_t> shown;
      {
        HeadlessViewerQF viewer(Fitted());
        for (int i = 0; i < before; ++i) viewer.Turn();
        for (const ViewQF::Requests& key : c.keys) Ask(viewer, key);
        for (int i = 0; i < c.after; ++i) viewer.Turn();
        printed = PoseOptionsText(viewer.View().Scene().Pose());
        shown = Screen(viewer);
      }

      ViewOptionsQF options;
      options.scene = QF_ASSETS "/circumvent.qfa";
      std::istringstream words(printed);
      bool redraw = false;
      for (std::string word; words >> word;) {
        if (word == "--view") words >> options.view;
        if (word == "--zoom") words >> options.zoom;
        if (word == "--turns") words >> options.turns;
        if (word == "--redraw") redraw = true;
      }
      ViewQF::Settings settings;
      std::string error;
      ASSERT_TRUE(MakeViewSettings(options, "test", &settings, &error)) << c.name << ": " << error;
      settings.background.clear();
      HeadlessViewerQF again(settings);
      if (redraw) again.View().Scene().DrawPlaced(&again.View());
      for (int i = 0; i < options.turns; ++i) again.Turn();
      EXPECT_EQ(Screen(again), shown) << c.name << " after " << before << " turns: " << printed;
    }
  }
}

}  // namespace
