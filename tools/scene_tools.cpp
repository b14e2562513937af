#include "scene_tools.h"

#include <cstring>
#include <ostream>

#include "scene/lattice.h"

std::string Escaped(const std::string& text) {
  return EscapedText(text);
}

std::string SceneLoadError(const FileQF& scene) {
  if (scene.loadStatus == FileQF::kCannotOpen) return "cannot read the scene file: " + scene.loadError;
  const int64_t line = scene.stream != nullptr ? scene.stream->Line() : 0;
  return "the reading stopped at line " + std::to_string(line) + ": " + scene.loadError;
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
