// SPDX-License-Identifier: MIT
// qf describe-cli, hidden: qf's whole command line as JSON
// (app/cli_description.h), which the build makes the manual pages and the
// shell completions of.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/cli_description.h"
#include "command.h"

void AddDescribeCliCommand(CLI::App& qf) {
  CLI::App* app = qf.add_subcommand("describe-cli", "Print the command line's definition as JSON");
  app->group("");
  // Not one of the commands qf lists and runs: it is done once parsed, and
  // ends the program itself.
  app->callback([&qf] {
    std::cout << DescribeCommandLine(qf);
    const bool written = std::cout.flush() && std::fflush(stdout) == 0;
    std::exit(written ? 0 : 2);
  });
}
