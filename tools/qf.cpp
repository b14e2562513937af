// qf: the QuillFen command-line tool. Checks, dumps and renders scene files
// without a window.
#include <iostream>

#include "command.h"

namespace {

int Run(int argc, char** argv) {
  CLI::App qf{"QuillFen scene tool: check, dump and render scene files headlessly", "qf"};
  qf.require_subcommand(1);
  std::vector<Command> commands;
  AddCheckCommand(qf, commands);
  AddDumpCommand(qf, commands);
  AddRenderCommand(qf, commands);
  AddImportCommand(qf, commands);
  AddTextureCommand(qf, commands);

  try {
    qf.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return qf.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return qf.exit(e);
  } catch (const CLI::ParseError& e) {
    qf.exit(e);
    return 2;
  }
  for (const Command& command : commands) {
    if (command.app->parsed()) return command.run();
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "qf: " << e.what() << '\n';
    return 2;
  }
}
