// SPDX-License-Identifier: MIT
#pragma once

#include "app/animated_view.h"
#include "kit/rect.h"
#include "kit/window.h"

// The application's one window, titled "QF", holding the animated view.
// Closing it quits the application. It hands the keys and the mouse to the
// view as the bindings (app/bindings.h) say.
class WindQF : public BWindow {
 public:
  static constexpr const char* kTitle = "QF";
  static constexpr const char* kViewName = "QFviewer";

  WindQF();
  // scale 0 leaves the display's choice of the first scale.
  explicit WindQF(const ViewQF::Settings& settings, int scale = 0);
  ~WindQF() override;

  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;

  ViewQF* view;

 private:
  bool dragging_ = false;
  BPoint dragFrom_;
};
