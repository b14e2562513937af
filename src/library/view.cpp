// SPDX-License-Identifier: MIT
#include <cstring>
#include <utility>
#include <vector>

#include "library/from_options.h"
#include "library/scene_source.h"
#include "quillfen/scene.h"
#include "view/bitmap_screen.h"
#include "view/scene_view.h"
#include "view/transparency.h"

namespace quillfen {

// The view turned as `qf render` turns the viewer's: the scene view, and
// the screen its rectangles are copied to, painted first with the
// background as the window paints its backdrop.
struct View::State {
  std::shared_ptr<const Scene::Source> scene;  // what the view's loads read
  Options options;
  std::unique_ptr<SceneViewQF> view;
  std::unique_ptr<BitmapScreenQF> screen;
};

View::View(const Scene& scene, const Options& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.scene = scene.Shared();
  s.options = options;
  const ViewSettingsQF settings = library::MakeViewSettings(*s.scene, options);
  s.view = std::make_unique<SceneViewQF>(settings, library::ReadBackground(*s.scene, options), nullptr);
  if (!s.view->LoadFailure().empty()) throw Error(s.scene->name, s.view->LoadFailure());
  s.screen = std::make_unique<BitmapScreenQF>(settings.width, settings.height);
  s.screen->Paint(s.view->Composer().Background());
  if (options.redraw) s.view->DrawPlaced(&s.screen->View());
}

View::~View() = default;
View::View(View&&) noexcept = default;
View& View::operator=(View&&) noexcept = default;

void View::Turn(int count) {
  // A step: a view moved by hand turns too, once drawn where it stands.
  ViewRequestsQF step;
  step.steps = 1;
  for (int i = 0; i < count; ++i) state_->view->Turn(step, &state_->screen->View());
}

void View::Redraw() {
  state_->view->DrawPlaced(&state_->screen->View());
}

void View::Rotate(int aboutX, int aboutY) {
  state_->view->Rotate(aboutX, aboutY);
}

void View::Zoom(int steps) {
  state_->view->Zoom(steps);
}

void View::Restart() {
  state_->view->Restart();
}

int64_t View::Turns() const {
  return state_->view->Turns();
}

int32_t View::Width() const {
  return state_->view->Settings().width;
}

int32_t View::Height() const {
  return state_->view->Settings().height;
}

int View::TurningLattices() const {
  return static_cast<int>(state_->view->Turning().size());
}

void View::CopyTo(const Pixels& target) const {
  const bool surface = target.format == PixelFormat::kIndexed;
  const BBitmap& from = surface ? state_->view->Composer().Surface() : state_->screen->Pixels();
  const int32_t width = from.PixelWidth();
  const int32_t height = from.PixelHeight();
  const int bytes = BytesPerPixel(target.format);
  if (target.data == nullptr || target.width != width || target.height != height ||
      target.stride < static_cast<std::ptrdiff_t>(width) * bytes) {
    throw Error("", std::string("the memory given holds ") + std::to_string(target.width) + " x " +
                        std::to_string(target.height) +
                        (surface ? " pixels, the surface " : " pixels, the picture ") +
                        std::to_string(width) + " x " + std::to_string(height));
  }
  const auto* rows = static_cast<const uint8_t*>(from.Bits());
  if (surface) {
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(target.data + y * target.stride, rows + static_cast<size_t>(y) * from.BytesPerRow(),
                  static_cast<size_t>(width));
    return;
  }
  // Background pixels are left out of an RGBA picture with a transparent
  // background, as `qf render --png --transparent` leaves them out.
  std::vector<uint8_t> background;
  const bool alpha = target.format == PixelFormat::kRgba;
  if (alpha && state_->options.transparent) BackgroundPixels(*state_->view, &background);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(y) * from.BytesPerRow();
    uint8_t* out = target.data + y * target.stride;
    for (int32_t x = 0; x < width; ++x, in += 4, out += bytes) {
      uint32_t word = 0;
      std::memcpy(&word, in, 4);
      const bool left = !background.empty() && background[static_cast<size_t>(y) * width + x] != 0;
      if (left) word = 0;
      out[0] = static_cast<uint8_t>(word >> 16);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word);
      if (alpha) out[3] = left ? 0 : 255;
    }
  }
}

Image View::Picture(PixelFormat format) const {
  const bool surface = format == PixelFormat::kIndexed;
  Image image(surface ? Width() - 1 : Width(), surface ? Height() - 1 : Height(), format);
  CopyTo(image.Target());
  return image;
}

}  // namespace quillfen
