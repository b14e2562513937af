// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/input_file.h"

// A texel file a scene names in a "Prefix:" statement, as its load found
// it. Every program asks the load for these instead of reading the scene
// file again: the watch, the checks that no output replaces an input, the
// web export and the page's fetches.
struct TexelFileQF {
  std::string name;  // as the scene writes it
  std::string path;  // as it is opened: the name taken against the texel folder
  int64_t line = 0;  // of the first "Prefix:" that names it
  // Opened as a regular file by at least one texture; when not, error says
  // why it could not be. A file that only textures past a limit name is
  // neither opened nor failed: the limit kept it out.
  bool opened = false;
  std::string error;
  int64_t bytesRead = 0;  // the most bytes one texture read from it
};

// The texel files of one load: one entry a name, in the order the scene
// first names them, and each file opened once however many textures read
// it (a model's thousands of textures share a few files). Up to kKeptOpen
// files stay open until the load ends; past that a file is opened for each
// texture that reads it.
class TexelFilesQF {
 public:
  static constexpr size_t kKeptOpen = 64;

  // The entry of name, made at its first naming.
  TexelFileQF& Named(const std::string& name, const std::string& path, int64_t line);
  // The file at path at its first byte: opened on the first call, read
  // again from the start on later ones. Null with *error set when it cannot
  // be opened (or is no regular file); that answer stands for the load.
  io::InputFile* Open(const std::string& path, std::string* error);
  // Closes every file kept open; the entries stay.
  void CloseAll();
  // Forgets everything, for a new load.
  void Clear();

  const std::vector<TexelFileQF>& List() const { return files_; }

 private:
  struct Opened {
    std::unique_ptr<io::InputFile> file;  // null once closed or past kKeptOpen
    std::string error;                    // why it could not be opened
  };

  std::vector<TexelFileQF> files_;
  std::unordered_map<std::string, size_t> byName_;
  std::unordered_map<std::string, Opened> byPath_;
  size_t keptOpen_ = 0;
  io::InputFile passing_;  // a file past kKeptOpen, open until the next call
};
