#include "command.h"

void AddRenderCommand(CLI::App& qf, std::vector<Command>& commands) {
  CLI::App* app = qf.add_subcommand("render", "(not built yet)");
  commands.push_back({app, [] { return 2; }});
}
