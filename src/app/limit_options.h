// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "loader/limits.h"

// The options that raise (or lower) what a scene load may read and
// allocate, the same in every program that loads a scene. Sizes in bytes
// take the usual suffixes (64KiB, 256MiB, 1GiB; k, M, G are powers of 1024
// too).
void AddLimitOptions(CLI::App& app, LoadLimitsQF& limits);

// An option of a size in bytes, read as the limits are (64KiB, 256MiB,
// 1GiB), its help ending in its default.
void AddSizeOption(CLI::App& app, const char* option, int64_t& value, const std::string& what);

// --threads: the threads that make a frame, at most; 0 (the default)
// takes one for each core.
void AddThreadOption(CLI::App& app, int& threads);

// A validator for a whole number from low to high that says what is wrong
// with any other ("x" is not a whole number, 0 is out of the range 1 to 9).
CLI::Validator CountIn(int64_t low, int64_t high);

// The paragraph for a command's footer that names the limits and their
// defaults.
std::string LimitsHelpText();
