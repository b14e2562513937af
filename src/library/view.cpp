// SPDX-License-Identifier: MIT
#include <cstring>
#include <string>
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
  // Shared ownership: the view stays usable after the Scene it was made from is destroyed or moved
  // from.
  std::shared_ptr<const Scene::Source> scene;  // what the view's loads read
  // A copy, since CopyTo still reads transparent from it after the constructor's argument may be
  // gone.
  Options options;
  std::unique_ptr<SceneViewQF> view;
  std::unique_ptr<BitmapScreenQF> screen;
};

// The order matters: the source is checked before it is dereferenced for the settings, a load
// failure is thrown before any drawing, and the backdrop is painted before DrawPlaced draws over
// it. On a throw, state_ releases what was already made.
View::View(const Scene& scene, const Options& options) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.scene = scene.Shared();
  if (s.scene == nullptr) throw Error("", "the scene was moved from");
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

// Const, yet it returns a mutable State, because the constness of a pointer does not reach what it
// points to. The const readers and the controls can so share this one null check.
View::State& View::Live() const {
  if (state_ == nullptr) throw Error("", "the view was moved from");
  return *state_;
}

void View::Turn(int count) {
  State& s = Live();
  // A step: a view moved by hand turns too, once drawn where it stands.
  ViewRequestsQF step;
  step.steps = 1;
  // A count of zero or less runs no turn and leaves the picture as it was.
  for (int i = 0; i < count; ++i) s.view->Turn(step, &s.screen->View());
}

void View::Redraw() {
  State& s = Live();
  s.view->DrawPlaced(&s.screen->View());
}

// Moves the scene view alone; the screen keeps its last picture until Turn or Redraw is called.
void View::Rotate(int aboutX, int aboutY) {
  Live().view->Rotate(aboutX, aboutY);
}

void View::Zoom(int steps) {
  Live().view->Zoom(steps);
}

void View::Restart() {
  Live().view->Restart();
}

int64_t View::Turns() const {
  return Live().view->Turns();
}

int32_t View::Width() const {
  return Live().view->Settings().width;
}

int32_t View::Height() const {
  return Live().view->Settings().height;
}

int View::TurningLattices() const {
  return static_cast<int>(Live().view->Turning().size());
}

namespace {

// Why the memory cannot take width x height pixels of `bytes` bytes; ""
// when it can.
std::string MemoryFault(const Pixels& target, int32_t width, int32_t height, int bytes, bool surface) {
  // Widened before the multiplication, so the product is formed in pointer-sized arithmetic and
  // not in int.
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(width) * bytes;
  if (target.data == nullptr) return "the memory given is null";
  if (target.width != width || target.height != height)
    return "the memory given holds " + std::to_string(target.width) + " x " + std::to_string(target.height) +
           (surface ? " pixels, the surface " : " pixels, the picture ") + std::to_string(width) + " x " +
           std::to_string(height);
  // A negative stride would fail the next test too, but gets a message of its own here.
  if (target.stride < 0)
    return "the memory's stride is " + std::to_string(target.stride) + ": a negative stride is not taken";
  if (target.stride < row)
    return "the memory's stride is " + std::to_string(target.stride) + " bytes, less than a row's " +
           std::to_string(row);
  return "";
}

}  // namespace

void View::CopyTo(const Pixels& target) const {
  const State& s = Live();
  const bool surface = target.format == PixelFormat::kIndexed;
  // The two bitmaps differ: the surface has one byte a pixel, the screen four. Width and height
  // are taken from the one picked, so the target is checked against the right size.
  const BBitmap& from = surface ? s.view->Composer().Surface() : s.screen->Pixels();
  const int32_t width = from.PixelWidth();
  const int32_t height = from.PixelHeight();
  const int bytes = BytesPerPixel(target.format);
  if (const std::string fault = MemoryFault(target, width, height, bytes, surface); !fault.empty())
    throw Error("", fault);
  const auto* rows = static_cast<const uint8_t*>(from.Bits());
  if (surface) {
    // Copied row by row, since the strides may differ; bytes past the width in a target row are
    // left alone.
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(target.data + y * target.stride, rows + static_cast<size_t>(y) * from.BytesPerRow(),
                  static_cast<size_t>(width));
    return;
  }
  // Background pixels are left out of an RGBA picture with a transparent
  // background, as `qf render --png --transparent` leaves them out.
  std::vector<uint8_t> background;
  const bool alpha = target.format == PixelFormat::kRgba;
  // In every other case the mask stays empty, which the loop below takes as no pixel to leave out.
  if (alpha && s.options.transparent) BackgroundPixels(*s.view, &background);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(y) * from.BytesPerRow();
    uint8_t* out = target.data + y * target.stride;
    for (int32_t x = 0; x < width; ++x, in += 4, out += bytes) {
      uint32_t word = 0;
      std::memcpy(&word, in, 4);
      // The mask has one entry a pixel and no row padding, unlike the bitmap: at width 640, x = 5
      // in row 2 is entry 1285.
      const bool left = !background.empty() && background[static_cast<size_t>(y) * width + x] != 0;
      if (left) word = 0;
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00336699 is written
      // as 0x33, 0x66, 0x99.
      out[0] = static_cast<uint8_t>(word >> 16);
      out[1] = static_cast<uint8_t>(word >> 8);
      out[2] = static_cast<uint8_t>(word);
      if (alpha) out[3] = left ? 0 : 255;
    }
  }
}

Image View::Picture(PixelFormat format) const {
  const bool surface = format == PixelFormat::kIndexed;
  // Has to agree with the size CopyTo takes from the bitmap, or its memory check throws: for a 640
  // x 480 picture the indexed image is 639 x 479.
  Image image(surface ? Width() - 1 : Width(), surface ? Height() - 1 : Height(), format);
  CopyTo(image.Target());
  return image;
}

}  // namespace quillfen
