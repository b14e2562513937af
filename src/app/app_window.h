// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "app/animated_view.h"
#include "kit/rect.h"
#include "kit/window.h"

// The application's one window, titled "FILE — QuillFen" by the viewer,
// holding the animated view.
// Closing it quits the application. It hands the keys and the mouse to the
// view as the bindings (app/bindings.h) say.
class WindQF : public BWindow {
 public:
  static constexpr const char* kTitle = ViewQF::kTitle;
  // The application's signature.
  static constexpr const char* kSignature = "application/x-vnd.tessvane-QuillFen";
  static constexpr const char* kViewName = "QFviewer";

  // The view's frame in the window, and the size of its surface.
  static constexpr int32_t kSurfaceWidth = startup::kSurfaceWidth;
  static constexpr int32_t kSurfaceHeight = startup::kSurfaceHeight;

  // "circumvent.qfa — QuillFen": the title of a window showing that scene.
  static std::string TitleFor(const std::string& scene);

  WindQF();
  // scale 0 leaves the display's choice of the first scale. scene: the
  // scene view opened before the window (ViewQF::OpenSceneView), or null to
  // open it here.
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
