#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "loader/file.h"

// What qf check and qf dump share: loading a scene file as the viewer finds
// it, and writing names readably.

// Loads path into scene with the current directory set to the scene file's
// folder for the time of the load, so that its texel files are found as the
// viewer finds them when it runs in that folder. False, with the reason in
// error, when the file cannot be read.
bool LoadSceneFile(FileQF& scene, const std::string& path, std::string* error);

// A name or word with its control characters and other bytes outside
// printable ASCII written as \r, \n, \t or \xNN.
std::string Escaped(const std::string& text);

// qf check: loads each file and writes a GCC-style warning (FILE:LINE:
// warning: MESSAGE) to err for everything the loader passes over or that
// the format silently gets wrong. Returns 0 when every file is clean, 1 when
// a file has warnings, 2 when a file cannot be read.
int CheckScenes(const std::vector<std::string>& paths, std::ostream& err);

// qf dump: writes the loaded scene model of path as JSON to out. Returns 0,
// or 2 with a message on err when the file cannot be read.
int DumpScene(const std::string& path, std::ostream& out, std::ostream& err);
