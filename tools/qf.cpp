// SPDX-License-Identifier: MIT
// qf: the QuillFen command-line tool. Checks, dumps and renders scene files
// without a window.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "app/demo_files.h"
#include "app/help_format.h"
#include "app/unexpected_arguments.h"
#include "command.h"
#include "io/interrupt.h"

#ifndef QF_VERSION
#define QF_VERSION "0"
#endif

namespace {

// The first SIGINT, SIGTERM or SIGHUP asks the work in progress to stop (it
// says so and exits 2); a second one ends the program as the signal does.
// No command installs handlers of its own: one that did would replace this
// rule and leave the second signal caught too.
extern "C" void OnStopSignal(int signal) {
  io::RequestInterrupt();
  std::signal(signal, SIG_DFL);
}

void CatchSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, OnStopSignal);
  // A write to a closed pipe or past the file-size limit is an error the
  // writer reports, not the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// "check, dump or render"
std::string CommandNames(const std::vector<CommandQF>& commands) {
  std::string names;
  for (size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) names += i + 1 == commands.size() ? " or " : ", ";
    names += commands[i].app->get_name();
  }
  return names;
}

int Run(int argc, char** argv) {
  CLI::App qf{"QuillFen scene tool: check, dump, render, import and publish scenes, without a window", "qf"};
  UseWrappedHelp(qf);
  bool version = false;
  qf.add_flag("--version", version, "Print the version and exit");
  bool dataDir = false;
  qf.add_flag("--data-dir", dataDir,
              "Print the folder of the demo and the page (share/quillfen where qf is installed) and "
              "exit");
  std::vector<CommandQF> commands;
  AddBenchCommand(qf, commands);
  AddCheckCommand(qf, commands);
  AddDumpCommand(qf, commands);
  AddExportWebCommand(qf, commands);
  AddImportCommand(qf, commands);
  AddPaletteCommand(qf, commands);
  AddRenderCommand(qf, commands);
  AddTextureCommand(qf, commands);
  AddThumbnailCommand(qf, commands);
  AddDescribeCliCommand(qf);
  qf.footer("`qf help COMMAND` is `qf COMMAND --help`.");

  // qf help [COMMAND], as version-control tools take it.
  std::vector<char*> words(argv, argv + argc);
  static char helpFlag[] = "--help";
  if (argc >= 2 && std::strcmp(argv[1], "help") == 0) {
    if (argc > 3) {
      std::cerr << "qf help: give one command: " << CommandNames(commands) << '\n';
      return 2;
    }
    words.erase(words.begin() + 1);
    words.push_back(helpFlag);
    if (argc == 3) {
      const bool known = std::any_of(commands.begin(), commands.end(),
                                     [&](const CommandQF& c) { return c.app->get_name() == argv[2]; });
      if (!known) {
        std::cerr << "qf help: '" << argv[2] << "' is not a qf command; the commands are "
                  << CommandNames(commands) << '\n';
        return 2;
      }
    }
    argc = static_cast<int>(words.size());
    argv = words.data();
  }

  // What went to standard output must have arrived (a closed pipe, a full
  // disk): the status, or 2 when it did not.
  const auto delivered = [](int status, const std::string& where) {
    if (std::fflush(stdout) != 0 || !std::cout.flush()) {
      std::cerr << where << ": standard output: " << std::strerror(errno) << '\n';
      return 2;
    }
    return status;
  };
  try {
    qf.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return delivered(qf.exit(e), "qf");
  } catch (const CLI::CallForAllHelp& e) {
    return delivered(qf.exit(e), "qf");
  } catch (const CLI::ExtrasError& e) {
    // Before any subcommand, the first word that is no option names none.
    bool inCommand = false;
    for (const CommandQF& command : commands) inCommand = inCommand || command.app->parsed();
    for (int i = 1; i < argc && !inCommand; ++i) {
      if (argv[i][0] != '-') {
        std::vector<std::string> names;
        names.reserve(commands.size());
        for (const CommandQF& command : commands) names.push_back(command.app->get_name());
        const std::string nearest = NearestName(argv[i], names);
        std::cerr << "qf: '" << argv[i] << "' is not a qf command"
                  << (nearest.empty() ? "" : " (did you mean '" + nearest + "'?)") << "; the commands are "
                  << CommandNames(commands) << "\nTry 'qf --help' for more information.\n";
        return 2;
      }
    }
    std::string where = "qf";
    const CLI::App* deepest = &qf;
    for (const CommandQF& command : commands) {
      if (command.app->parsed()) {
        where += " " + command.app->get_name();
        deepest = command.app;
      }
    }
    const std::string said = UnexpectedArguments(*deepest);
    std::cerr << where << ": " << (said.empty() ? e.what() : said) << "\nTry '" << where
              << " --help' for more information.\n";
    return 2;
  } catch (const CLI::ParseError& e) {
    std::string where = "qf";
    for (const CommandQF& command : commands)
      if (command.app->parsed()) where += " " + command.app->get_name();
    std::cerr << where << ": " << e.what() << "\nTry '" << where << " --help' for more information.\n";
    return 2;
  }
  if (version) {
    std::cout << "qf " << QF_VERSION << '\n';
    return delivered(0, "qf");
  }
  if (dataDir) {
    const std::string folder = DemoFolder();
    if (folder.empty()) {
      std::cerr << "qf: no data folder holds the demo (looked beside qf and in $QUILLFEN_DATA_DIR)\n";
      return 2;
    }
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::canonical(folder, error);
    std::cout << (error ? folder : whole.string()) << '\n';
    return delivered(0, "qf");
  }
  for (const CommandQF& command : commands) {
    if (!command.app->parsed()) continue;
    try {
      return delivered(command.run(), "qf " + command.app->get_name());
    } catch (const std::bad_alloc&) {
      std::cerr << "qf " << command.app->get_name() << ": out of memory\n";
      return 2;
    }
  }
  std::cerr << "qf: a command is required: " << CommandNames(commands)
            << "\nTry 'qf --help' for more information.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  CatchSignals();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "qf: out of memory\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "qf: " << e.what() << '\n';
    return 2;
  }
}
