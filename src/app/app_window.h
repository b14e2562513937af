// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "app/animated_view.h"
#include "kit/rect.h"
#include "kit/window.h"

// The application's one window, titled "FILE — QuillFen" by the viewer,
// holding the animated view. Closing it quits the application. It hands the
// keys and the mouse to the view as the bindings (app/bindings.h) say,
// shows them over the picture, goes full screen, and opens a file dropped
// on it.
class WindQF : public BWindow {
 public:
  static constexpr const char* kTitle = ViewQF::kTitle;
  // The application's signature.
  static constexpr const char* kSignature = "application/x-vnd.tessvane-QuillFen";
  static constexpr const char* kViewName = "QFviewer";

  // Where the window opens first.
  static constexpr float kLeft = 100;
  static constexpr float kTop = 100;

  // The settings a dropped file opens with: false with why.
  using Opener = std::function<bool(const std::string& path, ViewQF::Settings* settings, std::string* error)>;

  // "circumvent.qfa — QuillFen": the title of a window showing that scene.
  static std::string TitleFor(const std::string& scene);

  WindQF();
  // scale 0 leaves the display's choice of the first scale. The window's
  // frame is the picture the settings ask for. scene: the scene view opened
  // before the window (ViewQF::OpenSceneView), or null to open it here.
  explicit WindQF(const ViewQF::Settings& settings, int scale = 0,
                  std::unique_ptr<SceneViewQF> scene = nullptr);
  ~WindQF() override;

  bool QuitRequested() override;
  void MessageReceived(BMessage* message) override;

  // Files dropped on the window open with the settings this gives; without
  // one they are ignored. Set before the window is shown.
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

  ViewQF* View() const { return view_; }

 private:
  void OpenDropped(const std::string& path);

  ViewQF* view_;
  std::string program_;
  Opener opener_;
  bool dragging_ = false;
  BPoint dragFrom_;
};
