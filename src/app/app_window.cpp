// SPDX-License-Identifier: MIT
#include "app/app_window.h"

#include <cmath>

#include "app/bindings.h"
#include "kit/application.h"

namespace {

// A frame of the picture's size, both edges included, at (left, top).
BRect PictureFrame(const ViewSettingsQF& view, float left, float top) {
  return {left, top, left + static_cast<float>(view.width - 1), top + static_cast<float>(view.height - 1)};
}

}  // namespace

WindQF::WindQF() : WindQF(ViewQF::Settings()) {}

WindQF::WindQF(const ViewQF::Settings& settings, int scale, std::unique_ptr<SceneViewQF> scene)
    : BWindow(PictureFrame(settings.view, kLeft, kTop), settings.title.c_str(), B_TITLED_WINDOW,
              B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      view_(new ViewQF(PictureFrame(settings.view, 0, 0), kViewName, settings, std::move(scene))) {
  AddChild(view_, nullptr);
  if (scale > 0) SetScale(scale);
}

WindQF::~WindQF() = default;

bool WindQF::QuitRequested() {
  be_app->PostMessage(B_QUIT_REQUESTED);
  return true;
}

void WindQF::MessageReceived(BMessage* message) {
  switch (message->what) {
    case B_KEY_DOWN: {
      const bindings::Action action = bindings::ForKey(message->key, view_->Paused());
      if (action.quit) {
        PostMessage(B_QUIT_REQUESTED);
        return;
      }
      if (action.scale > 0) SetScale(action.scale);
      if (action.requests.Any()) view_->Request(action.requests);
      return;
    }
    case B_MOUSE_DOWN:
      dragging_ = (message->buttons & B_PRIMARY_MOUSE_BUTTON) != 0;
      dragFrom_ = message->where;
      return;
    case B_MOUSE_UP:
      dragging_ = false;
      return;
    case B_MOUSE_MOVED: {
      if (!dragging_ || (message->buttons & B_PRIMARY_MOUSE_BUTTON) == 0) return;
      ViewQF::Requests r;
      r.rotateY = static_cast<int>(std::lround(message->where.x - dragFrom_.x)) * bindings::kDegreesPerPixel;
      r.rotateX = static_cast<int>(std::lround(dragFrom_.y - message->where.y)) * bindings::kDegreesPerPixel;
      dragFrom_ = message->where;
      if (r.Any()) view_->Request(r);
      return;
    }
    case B_MOUSE_WHEEL_CHANGED: {
      ViewQF::Requests r;
      r.zoom = message->wheel > 0 ? 1 : message->wheel < 0 ? -1 : 0;
      if (r.Any()) view_->Request(r);
      return;
    }
    default:
      BWindow::MessageReceived(message);
  }
}
