// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// A program's command line as its parser defines it, as JSON: the command's
// name, description and footer, each option (its names, what value it
// takes, its default and what it excludes), its option groups and, in turn,
// its subcommands. What help hides is left out. The manual pages and the
// shell completions are made of it when the programs are built (data/), so
// they say what the parser takes and grow with it.
std::string DescribeCommandLine(const CLI::App& app);
