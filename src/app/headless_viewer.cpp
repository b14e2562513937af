#include "app/headless_viewer.h"

#include "app/app_window.h"
#include "platform/headless/headless_display.h"

HeadlessViewerQF::HeadlessViewerQF(const char* background, const char* scene)
    : app(std::make_unique<BApplication>("application/x-vnd.tessvane-QuillFen",
                                         std::make_unique<HeadlessDisplay>())),
      window(new BWindow(BRect(100, 100, 580, 460), WindQF::kTitle, B_TITLED_WINDOW,
                         B_NOT_RESIZABLE | B_NOT_ZOOMABLE)) {
  ViewQF::Settings settings;
  settings.background = background;
  settings.scene = scene;
  settings.animate = false;
  view = new ViewQF(BRect(0, 0, 480, 360), WindQF::kViewName, settings);
  window->AddChild(view, nullptr);
  window->Redraw();
}

HeadlessViewerQF::~HeadlessViewerQF() {
  delete window;
}
