// SPDX-License-Identifier: MIT
#include "app/app_window.h"

#include <cmath>
#include <cstdio>

#include "app/bindings.h"
#include "io/interrupt.h"
#include "kit/application.h"

namespace {

// A frame of the picture's size, both edges included, at (left, top).
BRect PictureFrame(const ViewSettingsQF& view, float left, float top) {
  // Right and bottom are inclusive, hence the minus one: a view 640 wide at left 100 runs from 100
  // to 739. ViewQF's constructor adds the one back when it opens the scene itself.
  return {left, top, left + static_cast<float>(view.width - 1), top + static_cast<float>(view.height - 1)};
}

// After the scene's name in the title.
constexpr const char* kTitleAfterScene = " \u2014 QuillFen";

}  // namespace

// Keeps what follows the last slash, so "scenes/a.qfa" is titled "a.qfa — QuillFen"; a path
// without a slash is used whole.
std::string WindQF::TitleFor(const std::string& scene) {
  const size_t slash = scene.rfind('/');
  return (slash == std::string::npos ? scene : scene.substr(slash + 1)) + kTitleAfterScene;
}

WindQF::WindQF() : WindQF(ViewQF::Settings()) {}

WindQF::WindQF(const ViewQF::Settings& settings, int scale, std::unique_ptr<SceneViewQF> scene)
    : BWindow(PictureFrame(settings.view, kLeft, kTop), settings.title.c_str(), B_TITLED_WINDOW,
              B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      view_(new ViewQF(PictureFrame(settings.view, 0, 0), kViewName, settings, std::move(scene))),
      program_(settings.program) {
  AddChild(view_, nullptr);
  if (scale > 0) SetScale(scale);
}

WindQF::~WindQF() = default;

bool WindQF::QuitRequested() {
  // The interrupt flag set below also makes the view's animation thread skip its closing pause.
  be_app->PostMessage(B_QUIT_REQUESTED);
  // The application ends with the window: a frame or a load in progress
  // stops as it does on a quit signal, so that closing never waits for it.
  io::RequestInterrupt();
  return true;
}

void WindQF::OpenDropped(const std::string& path) {
  if (!opener_) return;
  ViewQF::Settings settings;
  std::string error;
  if (!opener_(path, &settings, &error)) {
    std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), path.c_str(), error.c_str());
    return;
  }
  // This only stores the settings; the animation thread reads the scene at its next turn. A second
  // drop before that turn replaces the first.
  view_->Open(settings);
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
      // The overlay's own text is the toggle's state: empty means hidden, so no separate flag can
      // disagree with it.
      if (action.help) SetOverlay(Overlay().empty() ? bindings::HelpText() : std::string());
      if (action.fullScreen) SetFullScreen(!IsFullScreen());
      // Keys that only touch the window queue nothing, so they don't wake a paused view for a
      // turn.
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
      // The buttons are tested again so that a move without the primary button turns nothing, even
      // if no B_MOUSE_UP cleared dragging_.
      if (!dragging_ || (message->buttons & B_PRIMARY_MOUSE_BUTTON) == 0) return;
      ViewQF::Requests r;
      r.rotateY = static_cast<int>(std::lround(message->where.x - dragFrom_.x)) * bindings::kDegreesPerPixel;
      // Screen y grows downward, so the difference is reversed: dragging from y 200 up to 190
      // gives +10 times kDegreesPerPixel.
      r.rotateX = static_cast<int>(std::lround(dragFrom_.y - message->where.y)) * bindings::kDegreesPerPixel;
      // Moving the start along makes each message count only the distance since the one before.
      dragFrom_ = message->where;
      if (r.Any()) view_->Request(r);
      return;
    }
    case B_MOUSE_WHEEL_CHANGED: {
      ViewQF::Requests r;
      // Only the wheel's direction counts: a movement of 3 zooms by the same single step as the +
      // key.
      r.zoom = message->wheel > 0 ? 1 : message->wheel < 0 ? -1 : 0;
      if (r.Any()) view_->Request(r);
      return;
    }
    case B_REFS_RECEIVED:
      OpenDropped(message->path);
      return;
    default:
      BWindow::MessageReceived(message);
  }
}
