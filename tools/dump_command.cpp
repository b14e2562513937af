#include "command.h"

void AddDumpCommand(CLI::App& qf, std::vector<Command>& commands) {
  CLI::App* app = qf.add_subcommand("dump", "(not built yet)");
  commands.push_back({app, [] { return 2; }});
}
