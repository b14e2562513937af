// SPDX-License-Identifier: MIT
// The SDL display: each window is an SDL window whose own surface (the
// desktop's pixels, no GL context) takes the window's screen. The screen's
// 32-bit pixels are written into the surface once, at the largest whole
// scale that fits the SDL window, centred on black, each pixel a sharp
// square; only the parts of the screen drawn since the last frame are
// written and sent to the desktop. Input is mapped back to the screen's
// pixels and posted to the window.
//
// SDL is used on the main thread only: other threads draw into the
// windows' screens under the screen mutex and ask for a frame, and leave
// what they want done to a window (hide it, retitle it) in a queue; the
// main thread carries that out and writes and presents in Pump, at the
// display's refresh rate, timed by the wait for events (a surface has no
// vertical sync to wait for, and a virtual X server presents at once).
//
// No other thread pushes SDL events, not even to wake the main thread: the
// wait for events is short (the application's pump timeout, 10 ms), so Wake
// has nothing to do. SDL still wakes its own wait with an X event sent to
// one of its windows; x_errors.h says why that needs care.
#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kit/application.h"
#include "kit/display.h"
#include "kit/window.h"
#include "platform/sdl/text_overlay.h"
#include "platform/sdl/window_pixels.h"
#include "platform/sdl/x_errors.h"

namespace {

constexpr int kDefaultRefreshHz = 60;

// A window never starts larger than this part of the desktop.
constexpr int kDesktopShareNumerator = 2;
constexpr int kDesktopShareDenominator = 3;

// Around the picture, where the window is larger than it.
constexpr Uint8 kMargin = 0;

struct Port {
  BWindow* window = nullptr;
  SDL_Window* sdlWindow = nullptr;
  bool exposed = true;         // the whole window is to be written again
  void* pixels = nullptr;      // the surface's memory when last written
  SDL_Rect shown{0, 0, 0, 0};  // where the screen was last written, in surface pixels
  int scale = 1;               // of the last writing
  TextOverlayQF overlay;
  bool dropping = false;   // between the start and the end of a drop
  bool dropTaken = false;  // the drop's first file is on its way
  // One row of the screen with the overlay over it, and one in the
  // surface's format when that is not the screen's.
  std::vector<uint32_t> screenRow;
  std::vector<uint8_t> formatRow;
};

// Surfaces whose pixels are the screen's 32-bit words as they are (the
// alpha byte unused or ignored by the desktop).
bool SameLayout(const SDL_Surface& surface) {
  return surface.format->format == SDL_PIXELFORMAT_RGB888 ||
         surface.format->format == SDL_PIXELFORMAT_ARGB8888;
}

class SdlDisplay : public PlatformDisplay {
 public:
  SdlDisplay() {
    // Signals are the application's (it quits on SIGINT and SIGTERM).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Without a desktop SDL would settle for a driver that shows nothing;
    // such a driver is used only when asked for by SDL_VIDEODRIVER.
    const bool driverAsked = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!driverAsked && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      error_ = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return;
    }
    // Only the desktop's own drivers are tried, so that a failure says what
    // went wrong with that one.
    if (!driverAsked) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") != nullptr ? "wayland,x11" : "x11");
    }
    // Titles are UTF-8 ("circumvent.qfa — QuillFen"): in the C locale X's
    // text functions refuse them, and the desktop would show the bytes as
    // Latin-1. Only the character type is set; numbers are read and written
    // as before.
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == nullptr || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
      std::setlocale(LC_CTYPE, "C.UTF-8");
    // Before SDL starts: SDL keeps the handler it finds and puts it back as
    // it quits, when the last errors come in.
    PassOverEventsToGoneWindows();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      const char* x = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      const std::string name = wayland != nullptr
                                   ? std::string("Wayland display \"") + wayland + "\""
                                   : std::string("display \"") + (x != nullptr ? x : "") + "\"";
      error_ = "cannot open " + name + ": " + SDL_GetError();
      return;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && (driver == "offscreen" || driver == "dummy")) {
      error_ = "no display (SDL found only its " + driver + " driver)";
      SDL_Quit();
      return;
    }
    // X has a surface of its own for every window (shared memory with the
    // server): SDL is not to put a GL context behind it. Elsewhere SDL
    // picks what its driver needs.
    if (driver == "x11") {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      EndOnLostDisplay();
    }
    started_ = true;
    mainThread_ = SDL_ThreadID();
    SDL_DisplayMode mode;
    int hz = kDefaultRefreshHz;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    period_ = 1000000 / hz;
  }

  ~SdlDisplay() override {
    for (Port& port : ports_) Release(port);
    if (started_) SDL_Quit();
    RestoreXErrorHandler();
  }
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  const char* InitError() const override { return started_ ? nullptr : error_.c_str(); }

  void OpenWindow(BWindow* window) override {
    if (!started_) return;
    Port port;
    port.window = window;
    const BBitmap& screen = window->Screen();
    const BRect frame = window->Frame();
    const int scale = DefaultWindowScale(window);
    const Uint32 resizable = (window->Flags() & B_NOT_RESIZABLE) != 0 ? 0 : SDL_WINDOW_RESIZABLE;
    port.sdlWindow = SDL_CreateWindow(window->Title().c_str(), static_cast<int>(frame.left),
                                      static_cast<int>(frame.top), screen.PixelWidth() * scale,
                                      screen.PixelHeight() * scale, SDL_WINDOW_HIDDEN | resizable);
    if (port.sdlWindow == nullptr) {
      window->InitFailed(std::string("cannot open the window: ") + SDL_GetError());
      return;
    }
    // The surface is made now, so that a window that could never show its
    // pixels says so before it is shown.
    if (SDL_GetWindowSurface(port.sdlWindow) == nullptr) {
      window->InitFailed(std::string("cannot make the window's surface (its pixels on the desktop): ") +
                         SDL_GetError());
      Release(port);
      return;
    }
    // Never smaller than the picture at scale 1.
    SDL_SetWindowMinimumSize(port.sdlWindow, screen.PixelWidth(), screen.PixelHeight());
    port.screenRow.resize(static_cast<size_t>(std::max(0, screen.PixelWidth())));
    ports_.push_back(std::move(port));
  }

  void ShowWindow(BWindow* window) override {
    if (Port* port = Find(window)) SDL_ShowWindow(port->sdlWindow);
  }

  void HideWindow(BWindow* window) override { OnMainThread(Command::kHide, window, 0); }

  void DestroyWindow(BWindow* window) override {
    auto found =
        std::find_if(ports_.begin(), ports_.end(), [window](const Port& p) { return p.window == window; });
    if (found == ports_.end()) return;
    Release(*found);
    ports_.erase(found);
  }

  void RequestPresent(BWindow*) override {}

  void RetitleWindow(BWindow* window) override { OnMainThread(Command::kRetitle, window, 0); }

  void SetWindowScale(BWindow* window, int scale) override { OnMainThread(Command::kScale, window, scale); }

  void SetWindowFullScreen(BWindow* window, bool fullScreen) override {
    OnMainThread(Command::kFullScreen, window, fullScreen ? 1 : 0);
  }

  void ShowOverlay(BWindow* window) override { OnMainThread(Command::kOverlay, window, 0); }

  int DefaultWindowScale(const BWindow* window) override {
    SDL_Rect desktop;
    const BBitmap& screen = window->Screen();
    if (!started_ || SDL_GetDisplayUsableBounds(0, &desktop) != 0 || screen.PixelWidth() <= 0 ||
        screen.PixelHeight() <= 0) {
      return 1;
    }
    const int across = desktop.w * kDesktopShareNumerator / kDesktopShareDenominator / screen.PixelWidth();
    const int down = desktop.h * kDesktopShareNumerator / kDesktopShareDenominator / screen.PixelHeight();
    return std::max(1, std::min(across, down));
  }

  void Pump(BApplication* app, bigtime_t timeout) override {
    if (!started_) return;
    const bigtime_t now = system_time();
    const bigtime_t untilFrame = std::max<bigtime_t>(0, nextFrame_ - now);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>((std::min(timeout, untilFrame) + 999) / 1000)) != 0) {
      Handle(app, event);
      while (SDL_PollEvent(&event) != 0) Handle(app, event);
    }
    RunCommands();
    const bigtime_t later = system_time();
    if (later < nextFrame_) return;
    nextFrame_ = std::max(nextFrame_ + period_, later);
    for (Port& port : ports_) Present(port);
  }

  void Wake() override {}

 private:
  // What another thread asks of a window, done on the main thread.
  struct Command {
    enum Kind { kHide, kRetitle, kScale, kFullScreen, kOverlay };
    Kind kind;
    BWindow* window;
    int code;
  };

  static void Release(Port& port) {
    if (port.sdlWindow != nullptr) SDL_DestroyWindow(port.sdlWindow);
    port.sdlWindow = nullptr;
    port.window = nullptr;
  }

  Port* Find(const BWindow* window) {
    for (Port& port : ports_) {
      if (port.window == window) return &port;
    }
    return nullptr;
  }

  // The window of an input event. An event that names no window of ours
  // (0: SDL has not yet seen the desktop give the window the keyboard's
  // focus, as happens while a window is still being mapped) goes to the
  // only window there is: the desktop sent it to that window.
  Port* FindById(Uint32 id) {
    for (Port& port : ports_) {
      if (SDL_GetWindowID(port.sdlWindow) == id) return &port;
    }
    return ports_.size() == 1 ? &ports_.front() : nullptr;
  }

  // SDL's windows are touched on the main thread only: from there at once,
  // from any other thread through the queue that Pump empties.
  void OnMainThread(Command::Kind kind, BWindow* window, int code) {
    if (!started_) return;
    if (SDL_ThreadID() == mainThread_) return Carry({kind, window, code});
    const std::lock_guard<std::mutex> lock(commandsMutex_);
    commands_.push_back({kind, window, code});
  }

  void RunCommands() {
    {
      const std::lock_guard<std::mutex> lock(commandsMutex_);
      carrying_.swap(commands_);
    }
    for (const Command& command : carrying_) Carry(command);
    carrying_.clear();
  }

  void Carry(const Command& command) {
    Port* port = Find(command.window);
    if (port == nullptr) return;
    const BBitmap& screen = port->window->Screen();
    switch (command.kind) {
      case Command::kHide:
        SDL_HideWindow(port->sdlWindow);
        break;
      case Command::kRetitle:
        SDL_SetWindowTitle(port->sdlWindow, port->window->Title().c_str());
        break;
      case Command::kScale:
        SDL_SetWindowSize(port->sdlWindow, screen.PixelWidth() * command.code,
                          screen.PixelHeight() * command.code);
        port->exposed = true;
        break;
      case Command::kFullScreen:
        SDL_SetWindowFullscreen(port->sdlWindow, command.code != 0 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        port->exposed = true;
        break;
      case Command::kOverlay:
        port->overlay.Layout(port->window->Overlay(), screen.PixelWidth(), screen.PixelHeight());
        port->exposed = true;
        break;
    }
  }

  // A point of the SDL window (in its own units, which on a dense display
  // are not surface pixels) in the window's screen pixels.
  static BPoint ScreenPoint(const Port& port, int x, int y) {
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(port.sdlWindow, &windowWidth, &windowHeight);
    if (const SDL_Surface* surface = SDL_GetWindowSurface(port.sdlWindow)) {
      outputWidth = surface->w;
      outputHeight = surface->h;
    }
    const double px =
        windowWidth > 0 && outputWidth > 0 ? static_cast<double>(x) * outputWidth / windowWidth : x;
    const double py =
        windowHeight > 0 && outputHeight > 0 ? static_cast<double>(y) * outputHeight / windowHeight : y;
    const int scale = std::max(1, port.scale);
    return {static_cast<float>(std::floor((px - port.shown.x) / scale)),
            static_cast<float>(std::floor((py - port.shown.y) / scale))};
  }

  static int32_t Buttons(Uint32 state) {
    int32_t buttons = 0;
    if ((state & SDL_BUTTON_LMASK) != 0) buttons |= B_PRIMARY_MOUSE_BUTTON;
    if ((state & SDL_BUTTON_RMASK) != 0) buttons |= B_SECONDARY_MOUSE_BUTTON;
    if ((state & SDL_BUTTON_MMASK) != 0) buttons |= B_TERTIARY_MOUSE_BUTTON;
    return buttons;
  }

  // The keys without a character; the others come as text.
  static int32_t KeyCode(SDL_Keycode sym) {
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return B_F1_KEY + static_cast<int32_t>(sym - SDLK_F1);
    switch (sym) {
      case SDLK_ESCAPE:
        return B_ESCAPE;
      case SDLK_LEFT:
        return B_LEFT_ARROW;
      case SDLK_RIGHT:
        return B_RIGHT_ARROW;
      case SDLK_UP:
        return B_UP_ARROW;
      case SDLK_DOWN:
        return B_DOWN_ARROW;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        return B_ENTER;
      case SDLK_BACKSPACE:
        return B_BACKSPACE;
      default:
        return 0;
    }
  }

  void Handle(BApplication* app, const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      app->PostMessage(B_QUIT_REQUESTED);
    } else if (event.type == SDL_WINDOWEVENT) {
      Port* port = FindById(event.window.windowID);
      if (port == nullptr) return;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) port->window->PostMessage(B_QUIT_REQUESTED);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        port->exposed = true;
    } else if (event.type == SDL_KEYDOWN) {
      const int32_t code = KeyCode(event.key.keysym.sym);
      Port* port = FindById(event.key.windowID);
      if (code != 0 && port != nullptr) PostKey(*port, code);
    } else if (event.type == SDL_TEXTINPUT) {
      // One character of plain ASCII a key typed; the rest of UTF-8 has no
      // binding.
      const auto c = static_cast<unsigned char>(event.text.text[0]);
      Port* port = FindById(event.text.windowID);
      if (port != nullptr && c >= 0x20 && c < 0x7f && event.text.text[1] == '\0') PostKey(*port, c);
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
      Port* port = FindById(event.button.windowID);
      if (port == nullptr) return;
      BMessage message(event.type == SDL_MOUSEBUTTONDOWN ? B_MOUSE_DOWN : B_MOUSE_UP);
      message.where = ScreenPoint(*port, event.button.x, event.button.y);
      message.buttons = Buttons(SDL_GetMouseState(nullptr, nullptr));
      port->window->PostMessage(&message);
    } else if (event.type == SDL_MOUSEMOTION) {
      Port* port = FindById(event.motion.windowID);
      if (port == nullptr) return;
      BMessage message(B_MOUSE_MOVED);
      message.where = ScreenPoint(*port, event.motion.x, event.motion.y);
      message.buttons = Buttons(event.motion.state);
      port->window->PostMessage(&message);
    } else if (event.type == SDL_MOUSEWHEEL) {
      Port* port = FindById(event.wheel.windowID);
      if (port == nullptr) return;
      BMessage message(B_MOUSE_WHEEL_CHANGED);
      const float steps = static_cast<float>(event.wheel.y);
      message.wheel = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps;
      port->window->PostMessage(&message);
    } else if (event.type == SDL_DROPBEGIN || event.type == SDL_DROPCOMPLETE) {
      if (Port* port = FindById(event.drop.windowID)) {
        port->dropping = event.type == SDL_DROPBEGIN;
        port->dropTaken = false;
      }
    } else if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
      // A window shows one scene: of several files dropped at once the
      // first opens.
      Port* port = FindById(event.drop.windowID);
      if (port != nullptr && event.type == SDL_DROPFILE && event.drop.file != nullptr &&
          !(port->dropping && port->dropTaken)) {
        BMessage message(B_REFS_RECEIVED);
        message.path = event.drop.file;
        port->window->PostMessage(&message);
        port->dropTaken = true;
      }
      SDL_free(event.drop.file);
    }
  }

  static void PostKey(Port& port, int32_t key) {
    BMessage message(B_KEY_DOWN);
    message.key = key;
    port.window->PostMessage(&message);
  }

  // Writes the parts of the window's screen drawn since the last frame (or
  // all of it, when the window was exposed or changed) into the window's
  // surface and sends them to the desktop.
  void Present(Port& port) {
    BWindow* window = port.window;
    const uint64_t requested = window->RequestedFrames();
    if (requested <= window->PresentedFrames() && !port.exposed) return;
    SDL_Surface* surface = SDL_GetWindowSurface(port.sdlWindow);
    if (surface == nullptr) {
      // Nothing can be shown (the desktop took the surface away); the
      // drawers are not held up for it.
      window->FramePresented(requested);
      return;
    }
    const BBitmap& screen = window->Screen();
    const int32_t width = screen.PixelWidth(), height = screen.PixelHeight();
    const int scale =
        std::max(1, std::min(surface->w / std::max(1, width), surface->h / std::max(1, height)));
    const SDL_Rect shown{(surface->w - width * scale) / 2, (surface->h - height * scale) / 2, width * scale,
                         height * scale};
    // A surface that moved, or a picture that did, is written whole.
    const bool whole = port.exposed || surface->pixels != port.pixels || scale != port.scale ||
                       shown.x != port.shown.x || shown.y != port.shown.y;
    port.exposed = false;
    port.scale = scale;
    port.shown = shown;
    port.pixels = surface->pixels;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      window->FramePresented(requested);
      return;
    }
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kMargin, kMargin, kMargin));
    PixelRect damage[BWindow::kDamageRects];
    SDL_Rect written[BWindow::kDamageRects];
    int count = 0;
    {
      const std::lock_guard<std::mutex> lock(window->ScreenMutex());
      int damaged = window->TakeDamage(damage);
      if (whole) {
        damage[0] = {0, 0, width - 1, height - 1};
        damaged = 1;
      }
      for (int i = 0; i < damaged; ++i) {
        const SDL_Rect rect = WriteRect(port, *surface, screen, damage[i]);
        if (rect.w > 0 && rect.h > 0) written[count++] = rect;
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      SDL_UpdateWindowSurface(port.sdlWindow);
    } else if (count > 0) {
      SDL_UpdateWindowSurfaceRects(port.sdlWindow, written, count);
    }
    window->FramePresented(requested);
  }

  // One rectangle of the screen into the surface at the port's scale and
  // place, the overlay over it, cut to the surface; where it went.
  static SDL_Rect WriteRect(Port& port, SDL_Surface& surface, const BBitmap& screen, PixelRect rect) {
    const int scale = port.scale;
    // The screen's pixels whose squares lie wholly on the surface.
    const int32_t firstX = port.shown.x >= 0 ? 0 : (-port.shown.x + scale - 1) / scale;
    const int32_t firstY = port.shown.y >= 0 ? 0 : (-port.shown.y + scale - 1) / scale;
    const int32_t lastX = (surface.w - port.shown.x) / scale - 1;
    const int32_t lastY = (surface.h - port.shown.y) / scale - 1;
    rect.left = std::max({rect.left, firstX, int32_t{0}});
    rect.top = std::max({rect.top, firstY, int32_t{0}});
    rect.right = std::min({rect.right, lastX, screen.PixelWidth() - 1});
    rect.bottom = std::min({rect.bottom, lastY, screen.PixelHeight() - 1});
    if (rect.IsEmpty()) return {0, 0, 0, 0};
    const int32_t count = rect.Width();
    const int bytes = surface.format->BytesPerPixel;
    const bool direct = SameLayout(surface);
    if (!direct) port.formatRow.resize(static_cast<size_t>(count) * static_cast<size_t>(bytes));
    const auto* screenBits = static_cast<const uint8_t*>(screen.Bits());
    auto* surfaceBits = static_cast<uint8_t*>(surface.pixels);
    const size_t rowBytes =
        static_cast<size_t>(count) * static_cast<size_t>(scale) * static_cast<size_t>(bytes);
    for (int32_t y = rect.top; y <= rect.bottom; ++y) {
      const uint32_t* source =
          reinterpret_cast<const uint32_t*>(screenBits + static_cast<size_t>(y) * screen.BytesPerRow()) +
          rect.left;
      const PixelRect panel = port.overlay.Panel();
      if (!port.overlay.Empty() && y >= panel.top && y <= panel.bottom && rect.left <= panel.right &&
          rect.right >= panel.left) {
        std::copy(source, source + count, port.screenRow.data());
        port.overlay.Apply(y, rect.left, port.screenRow.data(), count);
        source = port.screenRow.data();
      }
      uint8_t* out = surfaceBits + static_cast<size_t>(port.shown.y + y * scale) * surface.pitch +
                     static_cast<size_t>(port.shown.x + rect.left * scale) * bytes;
      if (direct) {
        WidenRow32(source, count, scale, reinterpret_cast<uint32_t*>(out));
      } else {
        SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_ARGB8888, source, count * 4, surface.format->format,
                          port.formatRow.data(), count * bytes);
        WidenRowBytes(port.formatRow.data(), count, bytes, scale, out);
      }
      for (int k = 1; k < scale; ++k)
        std::memcpy(out + static_cast<size_t>(k) * surface.pitch, out, rowBytes);
    }
    return {port.shown.x + rect.left * scale, port.shown.y + rect.top * scale, count * scale,
            rect.Height() * scale};
  }

  bool started_ = false;
  std::string error_;
  SDL_threadID mainThread_ = 0;
  std::mutex commandsMutex_;
  std::vector<Command> commands_;  // asked for, under commandsMutex_
  std::vector<Command> carrying_;  // being carried out by the main thread
  bigtime_t period_ = 1000000 / kDefaultRefreshHz;
  bigtime_t nextFrame_ = 0;
  std::vector<Port> ports_;
};

}  // namespace

std::unique_ptr<PlatformDisplay> CreateDefaultDisplay() {
  return std::make_unique<SdlDisplay>();
}
