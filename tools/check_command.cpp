#include "command.h"

void AddCheckCommand(CLI::App& qf, std::vector<Command>& commands) {
  CLI::App* app = qf.add_subcommand("check", "(not built yet)");
  commands.push_back({app, [] { return 2; }});
}
