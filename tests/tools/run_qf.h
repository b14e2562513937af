// SPDX-License-Identifier: MIT
#pragma once

// Runs the qf binary with arguments (a shell word list) from the current
// directory and collects its exit status and what it printed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct QfRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a shell command line with its standard output and error collected
// (and standard input empty): the exit status, -1 when it did not exit.
inline QfRun RunShell(const std::string& commandLine) {
  const std::string base = std::filesystem::temp_directory_path() / ("qf_run_" + std::to_string(getpid()));
  const std::string command = commandLine + " > '" + base + ".out' 2> '" + base + ".err' < /dev/null";
  const int status = std::system(command.c_str());
  const auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  QfRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(base + ".out"), read(base + ".err")};
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return run;
}

inline QfRun RunQf(const std::string& arguments) {
  return RunShell(std::string("'") + QF_BINARY + "' " + arguments);
}
