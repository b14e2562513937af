// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <vector>

// One subcommand of qf: its CLI11 subcommand and what runs it. run returns
// the exit status: 0 success, 1 a check found problems, 2 a file could not
// be read or the arguments are wrong.
struct CommandQF {
  CLI::App* app;
  std::function<int()> run;
};

// Each subcommand lives in its own file and registers itself here.
void AddCheckCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddDumpCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddPaletteCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddRenderCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddImportCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddTextureCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddExportWebCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddBenchCommand(CLI::App& qf, std::vector<CommandQF>& commands);
void AddThumbnailCommand(CLI::App& qf, std::vector<CommandQF>& commands);
// Hidden: the command line as JSON, for the manual pages and completions.
void AddDescribeCliCommand(CLI::App& qf);
