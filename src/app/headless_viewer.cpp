// SPDX-License-Identifier: MIT
#include "app/headless_viewer.h"

#include "app/app_window.h"
#include "platform/headless/headless_display.h"

namespace {

ViewQF::Settings FilesOnly(const char* background, const char* scene) {
  ViewQF::Settings settings;
  settings.background = background;
  settings.scene = scene;
  return settings;
}

}  // namespace

HeadlessViewerQF::HeadlessViewerQF(const char* background, const char* scene)
    : HeadlessViewerQF(FilesOnly(background, scene)) {}

HeadlessViewerQF::HeadlessViewerQF(ViewQF::Settings settings)
    : app(std::make_unique<BApplication>("application/x-vnd.tessvane-QuillFen",
                                         std::make_unique<HeadlessDisplay>())),
      window(new BWindow(BRect(100, 100, 580, 460), WindQF::kTitle, B_TITLED_WINDOW,
                         B_NOT_RESIZABLE | B_NOT_ZOOMABLE)) {
  settings.animate = false;
  settings.watch = false;
  settings.paused = false;
  view = new ViewQF(BRect(0, 0, 480, 360), WindQF::kViewName, settings);
  window->AddChild(view, nullptr);
  window->Redraw();
}

HeadlessViewerQF::~HeadlessViewerQF() {
  delete window;
}
