// SPDX-License-Identifier: MIT
// qf check: loads scene files with the real loader and reports, GCC-style,
// what the loader passes over and what the format silently gets wrong
// (loader/scene_check.h), as the lines are read.
#include <algorithm>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/limit_options.h"
#include "command.h"
#include "io/interrupt.h"
#include "loader/scene_check.h"
#include "scene_tools.h"

namespace {

// 0 clean, 1 warnings, 2 unreadable.
int CheckScene(const std::string& path, const CheckOptionsQF& options, std::ostream& err) {
  try {
    auto scene = std::make_unique<FileQF>();
    scene->limits = options.limits;
    int64_t count = 0;  // warnings found, shown or not
    const int64_t most = options.maxWarnings;
    // Load and Finish both report through this lambda, so one count covers the whole file. It is
    // raised before the limit is tested, so warnings past the limit are counted though not
    // printed: with a limit of 2, the third makes count 3 and returns. A limit of 0 prints them
    // all.
    SceneCheckQF checker([&](int64_t line, const std::string& message) {
      if (++count > most && most > 0) return;
      err << path << ':' << line << ": warning: " << message << '\n';
    });
    scene->listener = &checker;
    if (!LoadSceneFile(*scene, path.c_str())) {
      // The whole message is built before any of it is written, so running out of memory here
      // leaves no half line ahead of the handler's own message.
      const std::string why = "qf check: " + path + ": " + TakeLoadError(scene) + '\n';
      err << why;
      return 2;
    }
    // Must run before count is read below, since the warnings about the scene as a whole are added
    // here.
    checker.Finish(*scene);
    if (most > 0 && count > most) {
      err << "qf check: " << path << ": " << count - most << " more warning" << (count - most == 1 ? "" : "s")
          << " not shown (--max-warnings " << most << ")\n";
    }
    // Hidden warnings count too: the limit shortens the output but does not change the status.
    return count == 0 ? 0 : 1;
  } catch (const std::bad_alloc&) {
    err << "qf check: " << path << ": out of memory\n";
    return 2;
  }
}

}  // namespace

int CheckScenes(const std::vector<std::string>& paths, std::ostream& err, const CheckOptionsQF& options) {
  const MemoryReserveQF reserve;
  int status = 0;
  for (const std::string& path : paths) {
    // The worst status wins: files giving 0, 2 and 1 end in 2, and a file that cannot be read does
    // not keep the next ones from being checked.
    status = std::max(status, CheckScene(path, options, err));
    if (io::InterruptRequested()) return 2;
  }
  return status;
}

void AddCheckCommand(CLI::App& qf, std::vector<CommandQF>& commands) {
  // The parser fills these in after this function has returned, so they live on the heap, and the
  // run lambda's copies of the pointers keep them alive.
  auto files = std::make_shared<std::vector<std::string>>();
  auto options = std::make_shared<CheckOptionsQF>();
  CLI::App* app = qf.add_subcommand(
      "check", "Load scene files with the loader and warn about everything it passes over or gets wrong");
  app->add_option(
         "files", *files,
         "Scene files to check; - is standard input, whose texel files are found in the current folder")
      ->required();
  app->add_option("--max-warnings", options->maxWarnings,
                  "Warnings shown for a file, then only their count (0: all)")
      ->option_text("N")
      ->default_str(std::to_string(options->maxWarnings))
      ->check(CountIn(0, INT64_MAX));
  AddLimitOptions(*app, options->limits);
  app->footer(
      "Warnings go to stderr as FILE:LINE: warning: MESSAGE, as the lines are read; those about the\n"
      "scene as a whole (textured triangles' points, the lattice \"Tazu\") come after. Texel files are\n"
      "looked up in the scene file's folder.\n" +
      LimitsHelpText() +
      "Exit status: 0 every file is clean, 1 a file has warnings, 2 a file cannot be read.\n");
  commands.push_back({app, [files, options] { return CheckScenes(*files, std::cerr, *options); }});
}
