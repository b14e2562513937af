// SPDX-License-Identifier: MIT
#include "scene_tools.h"

#include <cstring>
#include <new>
#include <ostream>

#include "scene/lattice.h"

// Gives the subcommands readable names, load failure messages, an explanation for a lattice that
// is not found, and a memory reserve. The reserve is one global block tied to the process's new
// handler, so only one MemoryReserveQF may exist at a time.
std::string Escaped(const std::string& text) {
  return EscapedText(text);
}

namespace {

char* gReserve = nullptr;

// Runs when operator new finds no memory. The handler is removed before the throw, so a later
// failure throws std::bad_alloc directly.
void GiveBackReserve() {
  delete[] gReserve;
  gReserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

std::string LoadFailure(FileQF::LoadStatus status, int64_t line, const std::string& error) {
  if (status == FileQF::kCannotOpen) return "cannot read the scene file: " + error;
  return "the reading stopped at line " + std::to_string(line) + ": " + error;
}

}  // namespace

MemoryReserveQF::MemoryReserveQF(size_t bytes) {
  gReserve = new char[bytes];
  // Touched, so that the pages are really there to give back.
  for (size_t i = 0; i < bytes; i += 4096) gReserve[i] = 1;
  std::set_new_handler(GiveBackReserve);
}

MemoryReserveQF::~MemoryReserveQF() {
  std::set_new_handler(nullptr);
  // Does nothing if the handler already gave the block back, as the pointer is then null.
  delete[] gReserve;
  gReserve = nullptr;
}

std::string SceneLoadError(const FileQF& scene) {
  return LoadFailure(scene.loadStatus, scene.stream != nullptr ? scene.stream->Line() : 0, scene.loadError);
}

std::string TakeLoadError(std::unique_ptr<FileQF>& scene) {
  const FileQF::LoadStatus status = scene->loadStatus;
  const int64_t line = scene->stream != nullptr ? scene->stream->Line() : 0;
  std::string error;
  // The swap takes the text without allocating, and the scene is freed before the message is
  // built, which does allocate.
  error.swap(scene->loadError);
  scene.reset();
  return LoadFailure(status, line, error);
}

LoadReportQF::LoadReportQF(const std::string& prefix, const std::string& file, std::ostream& out)
    : LoadNoteWriterQF(prefix, file, out) {}

void LoadReportQF::Note(const NoteQF& note) {
  if (note.kind == NoteQF::kUnknownWord && note.line == 1 &&
      std::strncmp(note.keyword, "\xEF\xBB\xBF", 3) == 0)
    byteOrderMark_ = true;
  LoadNoteWriterQF::Note(note);
}

std::string LoadReportQF::WhyNoLattice(FileQF& scene, const char* name) const {
  // If lines end in CR LF, a lattice called "a" is stored as "a\r", so that name is tried.
  const std::string crName = std::string(name) + '\r';
  if (scene.FindLattice(crName.c_str()) != nullptr) {
    return "a lattice is named \"" + Escaped(crName) +
           "\": the file has CR LF line ends, and the carriage return stays in the name";
  }
  if (byteOrderMark_) {
    return "the file starts with a byte order mark (EF BB BF), so its first line has no keyword and is "
           "skipped";
  }
  return "";
}
