// SPDX-License-Identifier: MIT
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

// What a command line gave that no option or positional of app took, said so
// that the user can act on it: the first such word in the order typed, and
// for an unknown option the nearest of app's own ("did you mean --spin?")
// or the one that does what other tools call it ("--width": "--size WxH").
// Empty when app took every word.
std::string UnexpectedArguments(const CLI::App& app);

// The one of names nearest to word, within a third of word's length (at
// least two edits: insertions, deletions, changes); empty when none is that
// near.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);
