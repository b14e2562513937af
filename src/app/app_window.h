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
  static constexpr const char* kTitle = ViewQF::kTitle;
  // The application's signature.
  static constexpr const char* kSignature = "application/x-vnd.tessvane-QuillFen";
  static constexpr const char* kViewName = "QFviewer";

  // Where the window opens first.
  static constexpr float kLeft = 100;
  static constexpr float kTop = 100;

  WindQF();
  // scale 0 leaves the display's choice of the first scale. The window's
  // frame is the picture the settings ask for. scene: the scene view opened
  // before the window (ViewQF::OpenSceneView), or null to open it here.
  explicit WindQF(const ViewQF::Settings& settings, int scale = 0,
                  std::unique_ptr<SceneViewQF> scene = nullptr);
  ~WindQF() override;

  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;

  ViewQF* View() const { return view_; }

 private:
  ViewQF* view_;
  bool dragging_ = false;
  BPoint dragFrom_;
};
