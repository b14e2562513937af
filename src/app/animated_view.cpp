#include "app/animated_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kit/color_map.h"
#include "kit/draw_bitmap.h"
#include "kit/window.h"
#include "platform/translation/translation_utils.h"

namespace {

// The colour of the background when its image cannot be had.
constexpr uint32_t kPlainBackground = PackRgb32(51, 51, 102);

// After its last turn the animation thread waits this long before it ends.
constexpr bigtime_t kLastTurnPause = 30000;

BRect RectOf(const LatticeQF& lattice) {
  return {static_cast<float>(lattice.left), static_cast<float>(lattice.top),
          static_cast<float>(lattice.right), static_cast<float>(lattice.bottom)};
}

// Why a file cannot be read, or null when it can.
const char* ReadFailure(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return nullptr;
}

// The decoded background, or a plain one of the given bounds when the file
// cannot be read or decoded (said on stderr).
BBitmap* LoadBackground(const char* name, BRect bounds) {
  if (BBitmap* image = BTranslationUtils::GetBitmap(name, nullptr)) return image;
  const char* failure = ReadFailure(name);
  std::fprintf(stderr, "%s: %s; the background is plain\n", name,
               failure != nullptr ? failure : "not an image that can be decoded");
  auto* plain = new BBitmap(bounds, B_RGB32);
  FillRect32(*plain, {0, 0, plain->PixelWidth() - 1, plain->PixelHeight() - 1}, kPlainBackground);
  return plain;
}

// Copies the pixels both 32-bit bitmaps hold, row by row from the top left.
void CopyPixels(const BBitmap& from, BBitmap& to) {
  if (from.ColorSpace() != B_RGB32 || to.ColorSpace() != B_RGB32) return;
  const int32_t rows = std::min(from.PixelHeight(), to.PixelHeight());
  const auto bytes = static_cast<size_t>(std::min(from.BytesPerRow(), to.BytesPerRow()));
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<uint8_t*>(to.Bits()) + static_cast<size_t>(y) * to.BytesPerRow(),
                static_cast<const uint8_t*>(from.Bits()) + static_cast<size_t>(y) * from.BytesPerRow(),
                bytes);
  }
}

}  // namespace

ViewQF::ViewQF(BRect frame, const char* name) : ViewQF(frame, name, Settings()) {}

ViewQF::ViewQF(BRect frame, const char* name, const Settings& settings)
    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED), animate_(settings.animate) {
  const BRect r(0, 0, frame.Width() - 1, frame.Height() - 1);
  renderBitmap = new BBitmap(r, B_CMAP8, true, true);
  composeBitmap = new BBitmap(r, B_RGB32, true, true);
  renderer = new RenderQF(r, kRendererName, renderBitmap);
  composeBitmap->AddChild(renderer);

  background = LoadBackground(settings.background, r);
  CopyPixels(*background, *composeBitmap);

  const bool loaded = renderer->Load(settings.scene);
  lattice = startup::PlaceScene(*renderer);
  if (!loaded) {
    std::fprintf(stderr, "%s: cannot read the scene file; nothing turns\n", settings.scene);
  } else if (lattice == nullptr) {
    std::fprintf(stderr, "%s: no lattice named \"%s\"; nothing turns\n", settings.scene, kLatticeName);
  }
}

ViewQF::~ViewQF() {
  StopThread();
  composeBitmap->RemoveChild(renderer);
  delete renderer;
  delete renderBitmap;
  delete composeBitmap;
  delete background;
}

void ViewQF::MessageReceived(BMessage* message) {
  BView::MessageReceived(message);
}

void ViewQF::AttachedToWindow() {
  const BRect r = background->Bounds().OffsetToCopy(0, 0);
  SetViewBitmap(background, r, r, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
  if (!animate_) return;
  thread = spawn_thread(ThreadEntry, kThreadName, B_DISPLAY_PRIORITY, this);
  resume_thread(thread);
}

// The orderly stop: the loop ends after its turn, and the window's lock,
// which the closing window no longer grants, cannot hold it up.
void ViewQF::DetachedFromWindow() {
  StopThread();
}

void ViewQF::StopThread() {
  running = false;
  if (thread >= 0) {
    wait_for_thread(thread, nullptr);
    thread = -1;
  }
}

void ViewQF::Draw(BRect) {
  if (running) return;
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  DrawBitmap(composeBitmap, BPoint(0, 0));
  window->Unlock();
}

int32_t ViewQF::ThreadEntry(void* data) {
  return static_cast<ViewQF*>(data)->ThreadProcess();
}

int32_t ViewQF::ThreadProcess() {
  while (running) Turn();
  snooze(kLastTurnPause);
  return 0;
}

void ViewQF::Turn() {
  BWindow* window = Window();
  if (window == nullptr || !window->Lock()) return;
  startup::TurnLattice(lattice);
  window->Unlock();

  if (composeBitmap->Lock()) {
    Refresh();
    if (renderBitmap->Lock()) {
      renderer->Render();
      renderer->Sync();
      renderBitmap->Unlock();
    }
    Render();
    composeBitmap->Unlock();
  }

  if (window->Lock()) {
    Copy();
    window->Unlock();
  }
}

void ViewQF::Refresh() {
  renderer->SetDrawingMode(B_OP_COPY);
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer->DrawBitmap(background, rect, rect);
    node->item->Bounds();
  }
}

void ViewQF::Render() {
  renderer->SetDrawingMode(B_OP_OVER);
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    renderer->DrawBitmap(renderBitmap, rect, rect);
  }
}

void ViewQF::Copy() {
  SetDrawingMode(B_OP_COPY);
  for (::Frame<LatticeQF>* node = renderer->lattices; node != nullptr; node = node->Next()) {
    const BRect rect = RectOf(*node->item);
    DrawBitmap(composeBitmap, rect, rect);
  }
}
