#include "app/app_window.h"

#include "kit/application.h"

WindQF::WindQF()
    : BWindow(BRect(100, 100, 580, 460), kTitle, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE,
              B_CURRENT_WORKSPACE),
      view(new ViewQF(BRect(0, 0, 480, 360), kViewName)) {
  AddChild(view, nullptr);
}

WindQF::~WindQF() = default;

bool WindQF::QuitRequested() {
  be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}
