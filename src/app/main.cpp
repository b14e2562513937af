// quillfen: the viewer. Shows the scene "circumvent.qfa" over the background
// "OxbelKiosk.jpeg", both from the current directory, with the lattice
// "Tazu" turning, until the window is closed (or Escape, SIGINT, SIGTERM).
#include <cstdio>

#include "app/app_window.h"
#include "app/platform/application.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.tessvane-QuillFen";

}  // namespace

int main() {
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
