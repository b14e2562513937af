// quillfen: the viewer. Shows the scene "circumvent.qfa" over the background
// "OxbelKiosk.jpeg", both from the current directory, with the lattice
// "Tazu" turning, until the window is closed (or Escape, SIGINT, SIGTERM).
#include <cstdio>
#include <cstring>

#include "app/app_window.h"
#include "kit/application.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.tessvane-QuillFen";

constexpr const char* kUsage =
    "usage: quillfen\n"
    "Shows the scene circumvent.qfa over the background OxbelKiosk.jpeg, both read from the\n"
    "current directory, with the lattice \"Tazu\" turning. Close the window or press Escape\n"
    "to quit. Without a display, `qf render --png OUT.png` renders the same view to a file.\n";

}  // namespace

int main(int argc, char** argv) {
  // The viewer takes no arguments; --help says what it does.
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (!help) std::fprintf(stderr, "quillfen: takes no arguments, not \"%s\"\n", argv[1]);
    std::fputs(kUsage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  BApplication app(kSignature);
  if (app.InitCheck() != B_OK) {
    std::fprintf(stderr, "quillfen: %s; `qf render --png OUT.png` renders the scene without a window\n",
                 app.InitError());
    return 1;
  }
  auto* window = new WindQF();
  window->Show();
  app.Run();
  return 0;
}
