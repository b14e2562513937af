// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>

// Help that fits a terminal: option and command descriptions wrapped at
// kHelpWidth columns beside their names. Set on a program's App before its
// subcommands are added (they take their parent's formatter).
inline constexpr size_t kHelpWidth = 68;

void UseWrappedHelp(CLI::App& app);

// text flowed as one paragraph into lines of at most width columns, broken
// at spaces.
std::string WrapText(const std::string& text, size_t width);
