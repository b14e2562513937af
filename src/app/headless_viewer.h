// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "app/animated_view.h"
#include "kit/application.h"
#include "kit/window.h"

// The viewer without a display: an application on the headless display, a
// window with the viewer's frame and title, and the animated view in it,
// built as the viewer builds them. The view runs no thread: each Turn is one
// turn of its loop, so N turns always give the same pixels. `qf render --png`
// and the end-to-end test of the viewer use it.
class HeadlessViewerQF {
 public:
  HeadlessViewerQF(const char* background, const char* scene);
  // The view with these settings (its thread is never run); scene: the
  // scene view opened already, or null to open it here.
  explicit HeadlessViewerQF(ViewQF::Settings settings, std::unique_ptr<SceneViewQF> scene = nullptr);
  ~HeadlessViewerQF();
  HeadlessViewerQF(const HeadlessViewerQF&) = delete;
  HeadlessViewerQF& operator=(const HeadlessViewerQF&) = delete;

  void Turn() { view_->Turn(); }
  // What the window shows: the backdrop with the rectangles copied to it.
  const BBitmap& Screen() const { return window_->Screen(); }
  ViewQF& View() { return *view_; }

 private:
  std::unique_ptr<BApplication> app_;
  BWindow* window_;
  ViewQF* view_;
};
