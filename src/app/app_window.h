#pragma once

#include "app/animated_view.h"
#include "kit/window.h"

// The application's one window, titled "QF", holding the animated view.
// Closing it quits the application.
class WindQF : public BWindow {
 public:
  static constexpr const char* kTitle = "QF";
  static constexpr const char* kViewName = "QFviewer";

  WindQF();
  ~WindQF() override;

  bool QuitRequested() override;

  ViewQF* view;
};
