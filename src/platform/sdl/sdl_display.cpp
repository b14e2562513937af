// SPDX-License-Identifier: MIT
// The SDL display: each window is an SDL window with a renderer and one
// streaming texture that the window's screen is copied into. The texture is
// shown at the largest whole scale that fits the SDL window, centred on
// black, each pixel a sharp square; input is mapped back to the screen's
// pixels and posted to the window.
//
// SDL is used on the main thread only (its renderer is not thread-safe):
// other threads draw into the windows' screens under the screen mutex and
// ask for a frame; the main thread copies and presents in Pump. Frames are
// presented at the display's refresh rate. Vsync is asked for, and a timer
// keeps the rate where there is none (a virtual X server presents at once).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/application.h"
#include "kit/display.h"
#include "kit/window.h"

namespace {

constexpr int kDefaultRefreshHz = 60;

// A window never starts larger than this part of the desktop.
constexpr int kDesktopShareNumerator = 2;
constexpr int kDesktopShareDenominator = 3;

struct Port {
  BWindow* window = nullptr;
  SDL_Window* sdlWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool exposed = false;        // the desktop needs the window drawn again
  SDL_Rect shown{0, 0, 0, 0};  // where the screen was last drawn, in output pixels
  int scale = 1;               // of the last drawing
};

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
    started_ = true;
    mainThread_ = SDL_ThreadID();
    wakeEvent_ = SDL_RegisterEvents(4);
    hideEvent_ = wakeEvent_ + 1;
    titleEvent_ = wakeEvent_ + 2;
    scaleEvent_ = wakeEvent_ + 3;
    SDL_DisplayMode mode;
    int hz = kDefaultRefreshHz;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
    period_ = 1000000 / hz;
  }

  ~SdlDisplay() override {
    for (Port& port : ports_) Release(port);
    if (started_) SDL_Quit();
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
    if (port.sdlWindow != nullptr) {
      port.renderer = SDL_CreateRenderer(port.sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
      if (port.renderer == nullptr)
        port.renderer = SDL_CreateRenderer(port.sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (port.renderer != nullptr) {
      // ARGB8888 is the 32-bit word 0xAARRGGBB: B_RGB32's layout.
      port.texture = SDL_CreateTexture(port.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       screen.PixelWidth(), screen.PixelHeight());
      // Scaled pixels stay sharp squares.
      if (port.texture != nullptr) SDL_SetTextureScaleMode(port.texture, SDL_ScaleModeNearest);
    }
    if (port.texture == nullptr) {
      SDL_Log("QuillFen: cannot open the window \"%s\": %s", window->Title().c_str(), SDL_GetError());
      Release(port);
      return;
    }
    ports_.push_back(port);
  }

  void ShowWindow(BWindow* window) override {
    if (Port* port = Find(window)) SDL_ShowWindow(port->sdlWindow);
  }

  void HideWindow(BWindow* window) override { Push(hideEvent_, window); }

  void DestroyWindow(BWindow* window) override {
    auto found =
        std::find_if(ports_.begin(), ports_.end(), [window](const Port& p) { return p.window == window; });
    if (found == ports_.end()) return;
    Release(*found);
    ports_.erase(found);
  }

  void RequestPresent(BWindow*) override {}

  void RetitleWindow(BWindow* window) override { OnMainThread(titleEvent_, window, 0); }

  void SetWindowScale(BWindow* window, int scale) override { OnMainThread(scaleEvent_, window, scale); }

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
    const bigtime_t later = system_time();
    if (later < nextFrame_) return;
    nextFrame_ = std::max(nextFrame_ + period_, later);
    for (Port& port : ports_) Present(port);
  }

  void Wake() override {
    if (started_) Push(wakeEvent_, nullptr);
  }

 private:
  static void Release(Port& port) {
    if (port.texture != nullptr) SDL_DestroyTexture(port.texture);
    if (port.renderer != nullptr) SDL_DestroyRenderer(port.renderer);
    if (port.sdlWindow != nullptr) SDL_DestroyWindow(port.sdlWindow);
    port = Port();
  }

  Port* Find(const BWindow* window) {
    for (Port& port : ports_) {
      if (port.window == window) return &port;
    }
    return nullptr;
  }

  Port* FindById(Uint32 id) {
    for (Port& port : ports_) {
      if (SDL_GetWindowID(port.sdlWindow) == id) return &port;
    }
    return nullptr;
  }

  void Push(Uint32 type, BWindow* window, int code = 0) const {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.user.data1 = window;
    event.user.code = code;
    SDL_PushEvent(&event);
  }

  // SDL's windows are touched on the main thread only: from there at once,
  // from any other thread through an event that Pump handles.
  void OnMainThread(Uint32 type, BWindow* window, int code) {
    if (!started_) return;
    if (SDL_ThreadID() != mainThread_) return Push(type, window, code);
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.user.data1 = window;
    event.user.code = code;
    HandleOwn(event);
  }

  void HandleOwn(const SDL_Event& event) {
    Port* port = Find(static_cast<BWindow*>(event.user.data1));
    if (port == nullptr) return;
    if (event.type == hideEvent_) {
      SDL_HideWindow(port->sdlWindow);
    } else if (event.type == titleEvent_) {
      SDL_SetWindowTitle(port->sdlWindow, port->window->Title().c_str());
    } else if (event.type == scaleEvent_) {
      const BBitmap& screen = port->window->Screen();
      SDL_SetWindowSize(port->sdlWindow, screen.PixelWidth() * event.user.code,
                        screen.PixelHeight() * event.user.code);
      port->exposed = true;
    }
  }

  // A point of the SDL window (in its own units, which on a dense display
  // are not output pixels) in the window's screen pixels.
  static BPoint ScreenPoint(const Port& port, int x, int y) {
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(port.sdlWindow, &windowWidth, &windowHeight);
    SDL_GetRendererOutputSize(port.renderer, &outputWidth, &outputHeight);
    const double px = windowWidth > 0 ? static_cast<double>(x) * outputWidth / windowWidth : x;
    const double py = windowHeight > 0 ? static_cast<double>(y) * outputHeight / windowHeight : y;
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
    } else if (event.type == hideEvent_ || event.type == titleEvent_ || event.type == scaleEvent_) {
      HandleOwn(event);
    }
  }

  static void PostKey(Port& port, int32_t key) {
    BMessage message(B_KEY_DOWN);
    message.key = key;
    port.window->PostMessage(&message);
  }

  // Shows the window's screen when it has new pixels or was exposed.
  static void Present(Port& port) {
    BWindow* window = port.window;
    const uint64_t requested = window->RequestedFrames();
    if (requested <= window->PresentedFrames() && !port.exposed) return;
    port.exposed = false;
    {
      const std::lock_guard<std::mutex> lock(window->ScreenMutex());
      SDL_UpdateTexture(port.texture, nullptr, window->Screen().Bits(), window->Screen().BytesPerRow());
    }
    const BBitmap& screen = window->Screen();
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(port.renderer, &outputWidth, &outputHeight);
    port.scale = std::max(1, std::min(outputWidth / std::max(1, screen.PixelWidth()),
                                      outputHeight / std::max(1, screen.PixelHeight())));
    port.shown.w = screen.PixelWidth() * port.scale;
    port.shown.h = screen.PixelHeight() * port.scale;
    port.shown.x = (outputWidth - port.shown.w) / 2;
    port.shown.y = (outputHeight - port.shown.h) / 2;
    SDL_SetRenderDrawColor(port.renderer, 0, 0, 0, 255);
    SDL_RenderClear(port.renderer);
    SDL_RenderCopy(port.renderer, port.texture, nullptr, &port.shown);
    SDL_RenderPresent(port.renderer);
    window->FramePresented(requested);
  }

  bool started_ = false;
  std::string error_;
  SDL_threadID mainThread_ = 0;
  Uint32 wakeEvent_ = 0;
  Uint32 hideEvent_ = 0;
  Uint32 titleEvent_ = 0;
  Uint32 scaleEvent_ = 0;
  bigtime_t period_ = 1000000 / kDefaultRefreshHz;
  bigtime_t nextFrame_ = 0;
  std::vector<Port> ports_;
};

}  // namespace

std::unique_ptr<PlatformDisplay> CreateDefaultDisplay() {
  return std::make_unique<SdlDisplay>();
}
