// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "loader/file.h"
#include "loader/load_messages.h"
#include "loader/scene_path.h"

// What the qf subcommands share: loading a scene file as every program
// finds it (LoadSceneFile, loader/scene_path.h: texel files beside the
// scene), its messages, and writing names readably.

// A name or word with its control characters and other bytes outside
// printable ASCII written as \r, \n, \t or \xNN.
std::string Escaped(const std::string& text);

// Why a load failed, for "qf CMD: FILE: " to precede: "cannot read the
// scene file: CAUSE" when it could not be opened, else where and why the
// reading stopped.
std::string SceneLoadError(const FileQF& scene);
// The same for a scene that is let go first, so that the message can be
// made when memory ran out while the scene was built.
std::string TakeLoadError(std::unique_ptr<FileQF>& scene);

// Writes the load's notes that a user must not miss (texel files that cannot
// be read, limits hit, NUL bytes) as warnings, and remembers what hides a
// lattice's name (a carriage return, a byte order mark), to explain a
// lattice that is not there.
class LoadReportQF : public LoadNoteWriterQF {
 public:
  LoadReportQF(const std::string& prefix, const std::string& file, std::ostream& out);
  void Note(const NoteQF& note) override;
  // Why no lattice has the name: the loader's words for a carriage return
  // or a byte order mark in the scene; empty when neither was seen.
  std::string WhyNoLattice(FileQF& scene, const char* name) const;

 private:
  bool byteOrderMark_ = false;
};

// Memory put aside while a subcommand runs: when an allocation fails, it is
// given back before std::bad_alloc is thrown, so that what runs while the
// exception unwinds (destructors that allocate, the message) has memory to
// run in. One at a time.
class MemoryReserveQF {
 public:
  explicit MemoryReserveQF(size_t bytes = size_t{4} << 20);
  ~MemoryReserveQF();
  MemoryReserveQF(const MemoryReserveQF&) = delete;
  MemoryReserveQF& operator=(const MemoryReserveQF&) = delete;
};

struct CheckOptionsQF {
  int64_t maxWarnings = 100;  // per file; 0 shows them all
  LoadLimitsQF limits;
};

// qf check: loads each file and writes a GCC-style warning (FILE:LINE:
// warning: MESSAGE) to err for everything the loader passes over or that
// the format silently gets wrong, as it is found. Returns 0 when every file
// is clean, 1 when a file has warnings, 2 when a file cannot be read (or is
// read only in part, or memory runs out).
int CheckScenes(const std::vector<std::string>& paths, std::ostream& err, const CheckOptionsQF& options = {});

// qf dump: writes the loaded scene model of path as JSON to out. Returns 0,
// or 2 with a message on err when the file cannot be read.
int DumpScene(const std::string& path, std::ostream& out, std::ostream& err,
              const LoadLimitsQF& limits = LoadLimitsQF());
