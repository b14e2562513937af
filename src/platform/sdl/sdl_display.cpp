// The SDL display: each window is an SDL window with a renderer and one
// streaming texture that the window's screen is copied into.
//
// SDL is used on the main thread only (its renderer is not thread-safe):
// other threads draw into the windows' screens under the screen mutex and
// ask for a frame; the main thread copies and presents in Pump. Frames are
// presented at the display's refresh rate. Vsync is asked for, and a timer
// keeps the rate where there is none (a virtual X server presents at once).
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/application.h"
#include "kit/display.h"
#include "kit/window.h"

namespace {

constexpr int kDefaultRefreshHz = 60;

struct Port {
  BWindow* window = nullptr;
  SDL_Window* sdlWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool exposed = false;  // the desktop needs the window drawn again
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
      error_ = std::string("no display (") + SDL_GetError() + ")";
      return;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && (driver == "offscreen" || driver == "dummy")) {
      error_ = "no display (SDL found only its " + driver + " driver)";
      SDL_Quit();
      return;
    }
    started_ = true;
    wakeEvent_ = SDL_RegisterEvents(2);
    hideEvent_ = wakeEvent_ + 1;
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
    port.sdlWindow =
        SDL_CreateWindow(window->Title(), static_cast<int>(frame.left), static_cast<int>(frame.top),
                         screen.PixelWidth(), screen.PixelHeight(), SDL_WINDOW_HIDDEN);
    if (port.sdlWindow != nullptr) {
      port.renderer = SDL_CreateRenderer(port.sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
      if (port.renderer == nullptr)
        port.renderer = SDL_CreateRenderer(port.sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (port.renderer != nullptr) {
      // ARGB8888 is the 32-bit word 0xAARRGGBB: B_RGB32's layout.
      port.texture = SDL_CreateTexture(port.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       screen.PixelWidth(), screen.PixelHeight());
    }
    if (port.texture == nullptr) {
      SDL_Log("QuillFen: cannot open the window \"%s\": %s", window->Title(), SDL_GetError());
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

  void Push(Uint32 type, BWindow* window) const {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.user.data1 = window;
    SDL_PushEvent(&event);
  }

  void Handle(BApplication* app, const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
      app->PostMessage(B_QUIT_REQUESTED);
    } else if (event.type == SDL_WINDOWEVENT) {
      Port* port = FindById(event.window.windowID);
      if (port == nullptr) return;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) port->window->PostMessage(B_QUIT_REQUESTED);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) port->exposed = true;
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
      if (Port* port = FindById(event.key.windowID)) port->window->PostMessage(B_QUIT_REQUESTED);
    } else if (event.type == hideEvent_) {
      if (Port* port = Find(static_cast<BWindow*>(event.user.data1))) SDL_HideWindow(port->sdlWindow);
    }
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
    SDL_RenderClear(port.renderer);
    SDL_RenderCopy(port.renderer, port.texture, nullptr, nullptr);
    SDL_RenderPresent(port.renderer);
    window->FramePresented(requested);
  }

  bool started_ = false;
  std::string error_;
  Uint32 wakeEvent_ = 0;
  Uint32 hideEvent_ = 0;
  bigtime_t period_ = 1000000 / kDefaultRefreshHz;
  bigtime_t nextFrame_ = 0;
  std::vector<Port> ports_;
};

}  // namespace

std::unique_ptr<PlatformDisplay> CreateDefaultDisplay() {
  return std::make_unique<SdlDisplay>();
}
