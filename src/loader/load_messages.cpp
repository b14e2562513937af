// SPDX-License-Identifier: MIT
#include "loader/load_messages.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include "io/input_file.h"
#include "loader/limits.h"

namespace {

// Escaping comes before the quotes are put round, so a quote inside a name appears as \" and
// cannot be taken for the end of it.
std::string Quoted(const std::string& text) {
  return "\"" + EscapedText(text) + "\"";
}

// The texel file as the note names it: the name as written, and with
// opened, the file opened when that is another path.
std::string TexelFile(const NoteQF& note, bool opened = false) {
  std::string named = "the texel file " + Quoted(note.text);
  // An empty path adds nothing, and a path equal to the name is not repeated. The name a.tex
  // opened as scenes/a.tex gives: the texel file "a.tex" (scenes/a.tex).
  if (opened && note.path[0] != '\0' && std::string(note.path) != note.text)
    named += " (" + EscapedText(note.path) + ")";
  return named;
}

std::string Size(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string EscapedText(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    // Where char is signed, byte 0xE9 would be negative and %02X would print it as FFFFFFE9; as
    // unsigned char it gives \xE9.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      // A backslash is doubled so that a name holding a backslash and an n (written \\n) stays
      // distinct from one holding a line feed (written \n).
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      // The longest result is a backslash, x, two digits and the closing NUL, 5 bytes, because c
      // is at most 0xFF.
      char hex[8];
      static_cast<void>(std::snprintf(hex, sizeof hex, "\\x%02X", c));
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

// The kind decides what number and detail mean: bytes had and bytes needed for a short or failed
// read, width and height for the size and memory limits. A new kind needs its own case, or it
// falls to the empty default.
std::string LoadNoteMessage(const NoteQF& note) {
  switch (note.kind) {
    case NoteQF::kTexelsMissing:
      return "cannot open " + TexelFile(note, true) + ": " + note.cause + "; the texture keeps its texels";
    case NoteQF::kTexelsShort:
      return TexelFile(note) + " holds " + std::to_string(note.number) + " bytes of the " +
             std::to_string(note.detail) +
             " the texture needs; the texel where it ends is 255, those after it 0";
    case NoteQF::kTexelsUnreadable:
      return "reading " + TexelFile(note, true) + " failed after " + std::to_string(note.number) + " of " +
             std::to_string(note.detail) + " bytes: " + note.cause +
             "; the texel where it stops is 255, those after it 0";
    case NoteQF::kTexelsOverSize:
      return "the texture is " + Size(note.number, note.detail) + " texels, more than the limit of " +
             std::to_string(note.limit) + " on a side (" + LoadLimitsQF::kTextureSideOption +
             "): " + TexelFile(note) + " is not read and the texture keeps its texels";
    case NoteQF::kTexelsOverBudget:
      return TexelFile(note) + " would bring the scene's texels to " + io::SizeText(note.amount) +
             ", more than the budget of " + io::SizeText(note.limit) + " (" +
             LoadLimitsQF::kTexelBudgetOption + "): it is not read and the texture keeps its texels";
    case NoteQF::kTexelsOutOfMemory:
      return "out of memory for the " + Size(note.number, note.detail) + " texels (" +
             io::SizeText(note.amount) + ") of " + TexelFile(note) +
             ": it is not read and the texture has no texels";
    case NoteQF::kNulByte:
      // Number 0 means the NUL cut the keyword itself; otherwise it cut the argument of
      // note.keyword. SceneCheckQF's checker tests the same 0.
      if (note.number == 0) {
        return "a NUL byte at column " + std::to_string(note.detail) + ": the keyword ends there, as " +
               Quoted(note.text);
      }
      return "a NUL byte at column " + std::to_string(note.detail) + " of the " + Quoted(note.keyword) +
             " argument: it ends there, as " + Quoted(note.text);
    case NoteQF::kInterrupted:
      return "interrupted: the rest of the file is not read";
    case NoteQF::kOutOfMemory:
      return "out of memory: the rest of the file is not read";
    case NoteQF::kOverRecordLimit:
      return "the scene's records would need more than the limit of " + io::SizeText(note.limit) + " (" +
             LoadLimitsQF::kRecordBytesOption + "): the rest of the file is not read";
    default:
      return "";
  }
}

// The stream is held by reference, so it must outlive the writer.
LoadNoteWriterQF::LoadNoteWriterQF(std::string prefix, std::string file, std::ostream& out)
    : prefix_(std::move(prefix)), file_(std::move(file)), out_(out) {}

void LoadNoteWriterQF::Note(const NoteQF& note) {
  // A load that stops says so itself, as the program's error.
  if (note.kind == NoteQF::kInterrupted || note.kind == NoteQF::kOutOfMemory ||
      note.kind == NoteQF::kOverRecordLimit)
    return;
  const std::string message = LoadNoteMessage(note);
  // Empty is how LoadNoteMessage says it has no words for a kind; without this test such notes
  // would print as bare warnings.
  if (message.empty()) return;
  out_ << prefix_ << file_ << ':' << note.line << ": warning: " << message << '\n';
}

std::string SceneOpenError(const std::string& error, io::InputFile::Status status) {
  // The option is named just for the too-large status, the one failure that raising the limit can
  // cure.
  if (status != io::InputFile::kTooLarge) return error;
  return error + " (" + LoadLimitsQF::kSceneBytesOption + ")";
}
