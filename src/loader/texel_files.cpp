// SPDX-License-Identifier: MIT
#include "loader/texel_files.h"

// Keeps one entry for each distinct name and one open result for each path, in two separate maps.
// A name maps to its index in files_, which stays right as the vector grows, while a reference
// returned by Named may dangle once another new name is added. Open hands back a kept file
// rewound, a remembered error, or a newly opened file.
TexelFileQF& TexelFilesQF::Named(const std::string& name, const std::string& path, int64_t line) {
  const auto [at, added] = byName_.try_emplace(name, files_.size());
  if (added) {
    TexelFileQF entry;
    entry.name = name;
    entry.path = path;
    entry.line = line;
    files_.push_back(std::move(entry));
  }
  return files_[at->second];
}

io::InputFile* TexelFilesQF::Open(const std::string& path, std::string* error) {
  const auto found = byPath_.find(path);
  if (found != byPath_.end()) {
    Opened& opened = found->second;
    if (!opened.error.empty()) {
      *error = opened.error;
      return nullptr;
    }
    if (opened.file != nullptr) {
      if (opened.file->Rewind()) return opened.file.get();
      *error = opened.file->Error();
      return nullptr;
    }
  }
  // Past the files kept open, a file is opened again when read again.
  std::unique_ptr<io::InputFile> kept;
  io::InputFile* file = &passing_;
  // The first 64 files opened get objects of their own. Later paths take turns in passing_, so a
  // pointer to it is good only until the next such path is opened.
  if (keptOpen_ < kKeptOpen) {
    kept = std::make_unique<io::InputFile>();
    file = kept.get();
  }
  if (!file->Open(path.c_str())) {
    *error = file->Error();
    byPath_[path].error = *error;
    return nullptr;
  }
  if (kept == nullptr) {
    byPath_.try_emplace(path);
    return file;
  }
  ++keptOpen_;
  Opened& opened = byPath_[path];
  opened.file = std::move(kept);
  return opened.file.get();
}

void TexelFilesQF::CloseAll() {
  for (auto& [path, opened] : byPath_) opened.file.reset();
  passing_.Close();
}

void TexelFilesQF::Clear() {
  CloseAll();
  files_.clear();
  byName_.clear();
  byPath_.clear();
  keptOpen_ = 0;
}
