// SPDX-License-Identifier: MIT
#include "app/headless_viewer.h"

#include "app/app_window.h"
#include "platform/headless/headless_display.h"

namespace {

// Settings other than these two paths keep their defaults.
ViewQF::Settings FilesOnly(const char* background, const char* scene) {
  ViewQF::Settings settings;
  settings.background = background;
  settings.view.scene = scene;
  return settings;
}

}  // namespace

HeadlessViewerQF::HeadlessViewerQF(const char* background, const char* scene)
    : HeadlessViewerQF(FilesOnly(background, scene)) {}

// BRect includes its right and bottom edges, hence the - 1: a width of 320 runs from 0 to 319.
HeadlessViewerQF::HeadlessViewerQF(ViewQF::Settings settings, std::unique_ptr<SceneViewQF> scene)
    : app_(std::make_unique<BApplication>(WindQF::kSignature, std::make_unique<HeadlessDisplayQF>())),
      window_(new BWindow(
          BRect(WindQF::kLeft, WindQF::kTop, WindQF::kLeft + static_cast<float>(settings.view.width - 1),
                WindQF::kTop + static_cast<float>(settings.view.height - 1)),
          WindQF::kTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)) {
  // Overrides whatever the caller passed, so that the picture changes by calls of Turn and not by
  // a clock or a saved file.
  settings.animate = false;
  settings.watch = false;
  settings.paused = false;
  settings.turns = 0;
  view_ = new ViewQF(
      BRect(0, 0, static_cast<float>(settings.view.width - 1), static_cast<float>(settings.view.height - 1)),
      WindQF::kViewName, settings, std::move(scene));
  window_->AddChild(view_, nullptr);
  window_->Redraw();
}

HeadlessViewerQF::~HeadlessViewerQF() {
  // The window goes first: app_ is destroyed after this body, so the application outlives it.
  // view_ was handed to the window and is not deleted here.
  delete window_;
}
