// SPDX-License-Identifier: MIT
// quillfen: the viewer. Shows a scene over a background with one lattice (or
// every lattice) turning, until the window is closed, Q or Escape is
// pressed, or SIGINT, SIGTERM or SIGHUP comes. With no scene it shows the
// demo.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "app/app_window.h"
#include "app/bindings.h"
#include "app/cli_description.h"
#include "app/help_format.h"
#include "app/unexpected_arguments.h"
#include "app/view_options.h"
#include "kit/application.h"
#include "loader/load_messages.h"

#ifndef QF_VERSION
#define QF_VERSION "0"
#endif

namespace {

struct ViewerOptions {
  ViewOptionsQF view;
  bool paused = false;
  int scale = 0;
  bool watch = false;
  bool listBindings = false;
  bool version = false;
  bool describeCli = false;
};

// A file dropped on the window opens as `quillfen FILE` would with the
// window's other options: fitted, "Tazu" or every lattice turning, over the
// plain background unless the window had --background.
WindQF::Opener DroppedFileOpener(ViewOptionsQF options) {
  options.sceneFile.clear();
  options.fit = options.noFit = false;
  options.turn.clear();
  return [options](const std::string& path, ViewQF::Settings* settings, std::string* error) {
    ViewOptionsQF dropped = options;
    dropped.scene = path;
    if (!MakeViewSettings(dropped, "quillfen", settings, error)) return false;
    settings->title = WindQF::TitleFor(settings->view.scene);
    return true;
  };
}

int Run(int argc, char** argv) {
  CLI::App cli{
      "QuillFen: shows a scene, drawn in software, turning in a window.\n"
      "Without SCENE it shows the demo.",
      "quillfen"};
  UseWrappedHelp(cli);
  ViewerOptions options;
  AddViewOptions(cli, options.view);
  cli.add_flag("--paused", options.paused, "Start paused, once the scene is on the screen");
  cli.add_option("--scale", options.scale,
                 "Window scale 1 to 16 (default: the largest that fits two thirds of the screen)")
      ->check(WholeNumber(1, 16));
  cli.add_flag("--watch", options.watch, "Reload the scene when it or one of its texel files is saved");
  cli.add_flag("--list-bindings", options.listBindings, "List the keys and the mouse and exit");
  cli.add_flag("--version", options.version, "Print the version and exit");
  // Hidden: the command line as JSON, for the manual page and completions.
  cli.add_flag("--describe-cli", options.describeCli)->group("");
  cli.footer("Keys and mouse:\n" + bindings::Listing() +
             "\nWithout a display, `qf render SCENE --png OUT.png` renders the same view to a file.");
  // What went to standard output must have arrived (a closed pipe, a full
  // disk): the status, or 2 when it did not.
  const auto delivered = [](int status) {
    if (std::fflush(stdout) != 0 || !std::cout.flush()) {
      std::cerr << "quillfen: standard output: " << std::strerror(errno) << '\n';
      return 2;
    }
    return status;
  };
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return delivered(cli.exit(e));
  } catch (const CLI::ExtrasError& e) {
    const std::string said = UnexpectedArguments(cli);
    std::cerr << "quillfen: " << (said.empty() ? e.what() : said)
              << "\nTry 'quillfen --help' for more information.\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    std::cerr << "quillfen: " << e.what() << "\nTry 'quillfen --help' for more information.\n";
    return 2;
  }
  if (options.describeCli) {
    std::cout << DescribeCommandLine(cli);
    return delivered(0);
  }
  if (options.version) {
    std::cout << "quillfen " << QF_VERSION << '\n';
    return delivered(0);
  }
  if (options.listBindings) {
    std::cout << bindings::Listing();
    return delivered(0);
  }
  ViewQF::Settings settings;
  std::string error;
  if (!MakeViewSettings(options.view, "quillfen", &settings, &error)) {
    std::cerr << "quillfen: " << error << '\n';
    return 2;
  }
  settings.title = WindQF::TitleFor(settings.view.scene);
  settings.paused = options.paused;
  settings.watch = options.watch;
  settings.freeSceneOnClose = false;
  // The application first: from here on a quit signal stops the load.
  BApplication app(WindQF::kSignature, CreateDefaultDisplay());
  // The scene is read once, before the window opens: a scene of one's own
  // that cannot be read is an error; the demo runs on without what it
  // cannot find, as it always has.
  std::unique_ptr<SceneViewQF> scene = ViewQF::OpenSceneView(settings);
  const RenderQF& loaded = scene->Renderer();
  if ((!options.view.scene.empty() || !options.view.sceneFile.empty()) &&
      loaded.loadStatus == FileQF::kCannotOpen) {
    std::cerr << "quillfen: " << settings.view.scene << ": " << loaded.loadError << '\n';
    return 2;
  }
  if (app.InitCheck() != B_OK) {
    std::cerr << "quillfen: " << app.InitError()
              << "; `qf render --png OUT.png` renders the scene without a window\n";
    return 1;
  }
  // A window that cannot open or whose threads cannot start (under a limit
  // on memory, say) would show nothing and run on: what failed is said.
  std::string failure;
  try {
    auto* window = new WindQF(settings, options.scale, std::move(scene));
    window->SetOpener(DroppedFileOpener(options.view));
    window->Show();
    if (window->InitCheck() != B_OK) failure = window->InitError();
  } catch (const std::bad_alloc&) {
    failure = "out of memory while opening the window";
  }
  if (!failure.empty()) {
    std::cerr << "quillfen: " << failure << '\n';
    return 1;
  }
  app.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("quillfen: out of memory\n", stderr);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillfen: %s\n", e.what());
    return 2;
  } catch (...) {
    std::fputs("quillfen: an unknown error\n", stderr);
    return 2;
  }
}
