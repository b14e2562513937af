// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "io/input_file.h"
#include "loader/listener.h"

// The words every program uses for what a load keeps out or cannot read:
// texel files that cannot be opened, are short or unreadable, textures past
// a limit, NUL bytes in names, a load stopped part way. qf check prints them
// as warnings, qf render and the viewer as notes, so that they all say the
// same thing.

// A name or word with its control characters and other bytes outside
// printable ASCII written as \r, \n, \t or \xNN, and " and \ escaped.
std::string EscapedText(const std::string& text);

// Why a scene file could not be opened, as InputFile says it, with the
// option that raises the limit when the file is past it.
std::string SceneOpenError(const std::string& error, io::InputFile::Status status);
inline std::string SceneOpenError(const io::InputFile& file) {
  return SceneOpenError(file.Error(), file.GetStatus());
}

// The message for a note about a texel file, a NUL byte or a stopped load,
// without "FILE:LINE: "; empty for every other kind of note.
std::string LoadNoteMessage(const NoteQF& note);

// A listener that passes on only the notes LoadNoteMessage has words for,
// as "PREFIX FILE:LINE: warning: MESSAGE" lines, to the stream it is given.
// (For the programs that do not check a scene but should not lose its
// textures silently.)
class LoadNoteWriterQF : public ListenerQF {
 public:
  // prefix: "qf render: " or the like, may be empty; file: the scene's name.
  LoadNoteWriterQF(std::string prefix, std::string file, std::ostream& out);
  void Note(const NoteQF& note) override;

 private:
  std::string prefix_;
  std::string file_;
  std::ostream& out_;
};
