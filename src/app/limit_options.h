#pragma once

#include <CLI/CLI.hpp>

#include "loader/limits.h"

// The options that raise (or lower) what a scene load may read and
// allocate, the same in every program that loads a scene. Sizes in bytes
// take the usual suffixes (64KiB, 256MiB, 1GiB; k, M, G are powers of 1024
// too).
void AddLimitOptions(CLI::App& app, LoadLimitsQF& limits);

// The paragraph for a command's footer that names the limits and their
// defaults.
std::string LimitsHelpText();
