// SPDX-License-Identifier: MIT
// The loader's notes made into warnings. The loader's listener tells what it
// decided, line by line, so the check never reads the file a second way.
// Warnings are told as the lines are read, so memory stays flat however
// long the file; only those about the scene as a whole wait for its end.
#include "loader/scene_check.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "loader/file.h"
#include "loader/load_messages.h"
#include "scene/lattice.h"
#include "scene/lattice_name.h"
#include "scene/mesh.h"

namespace {

std::string Quoted(const std::string& text) {
  return "\"" + EscapedText(text) + "\"";
}

// The first word of what follows the line feeds an empty line leaves in a
// keyword: the statement the empty line swallows.
std::string FirstWord(const std::string& text) {
  // Without a CR or LF, end is npos and substr returns the whole text. "Mesh:\r\nLattice:" gives
  // "Mesh:".
  const size_t end = text.find_first_of("\r\n");
  return text.substr(0, end);
}

const char* NeedText(int32_t need) {
  switch (need) {
    case NoteQF::kNeedLattice:
      return "a current lattice";
    case NoteQF::kNeedMesh:
      return "a current mesh";
    case NoteQF::kNeedLatticeAndMesh:
      return "a current lattice and mesh";
    case NoteQF::kNeedMeshOrLattice:
      return "a current mesh or lattice";
    default:
      return "a current texture";
  }
}

// Whether a statement's argument is text (a name, word or file name).
bool TakesText(const std::string& keyword) {
  // Unreadable uses this to choose its wording for an overlong argument: a name that is too long,
  // or characters with no space among them.
  return keyword == "Lattice:" || keyword == "Mesh:" || keyword == "Owner:" || keyword == "Mode:" ||
         keyword == "Prefix:" || keyword == "End:";
}

const char* Ordinal(int32_t n) {
  // The empty entry at 0 lets n, counted from 1, index the table directly. Numbers outside 1 to 5
  // read as "next", so the lookup stays within the array.
  static const char* const kOrdinals[] = {"", "first", "second", "third", "fourth", "fifth"};
  return n >= 1 && n <= 5 ? kOrdinals[n] : "next";
}

}  // namespace

// Turns the loader's notes into warnings.
class SceneCheckQF::Checker {
 public:
  explicit Checker(Warning warn) : warn_(std::move(warn)) {}

  void Note(const NoteQF& note) {
    // A note with another line number means the loader has left the pending statement, so that one
    // is closed before anything of the new one is recorded. At the first note pendingLine_ is 0
    // and nothing is held, so closing it warns of nothing.
    if (note.line != pendingLine_) FinishLine(note.line);
    const std::string keyword = note.keyword;
    const std::string text = note.text;
    // This sets a flag instead of warning, so a line with several notes gets one CR LF warning,
    // from FinishLine. It must come after the FinishLine call above, which clears the flag.
    if (keyword.find('\r') != std::string::npos || text.find('\r') != std::string::npos) crlf_ = true;

    switch (note.kind) {
      case NoteQF::kCarried:
        return Carried(note);
      case NoteQF::kUnknownWord:
        return UnknownWord(note.line, keyword);
      case NoteQF::kNoContext:
        return Warn(note.line,
                    Quoted(keyword) + " needs " + NeedText(note.detail) + "; the statement does nothing");
      case NoteQF::kUnreadable:
        return Unreadable(note);
      case NoteQF::kSkipped:
        return Skipped(note);
      case NoteQF::kOwnerNotFound:
        return Warn(note.line, "\"Owner:\" names " + Quoted(text) +
                                   ", which is no mesh of the current lattice; the owner stays unchanged");
      case NoteQF::kCornerNotFound:
        return Warn(note.line, "triangle corner " + std::to_string(note.number) +
                                   ": the mesh has no vertex " + std::to_string(note.number) +
                                   "; no corner is added");
      case NoteQF::kTextureNotFound:
        return Warn(note.line, "triangle texture " + std::to_string(note.number) +
                                   ": the mesh has no texture " + std::to_string(note.number) +
                                   "; the triangle is never drawn");
      case NoteQF::kCornerDropped:
        return Warn(note.line,
                    "more than five corners: corner " + std::to_string(note.number) + " is dropped");
      case NoteQF::kPointDropped:
        return Warn(note.line, "more than five texture points: this point is dropped");
      case NoteQF::kUnknownMode:
        return Warn(note.line, "unknown mode " + Quoted(text) +
                                   " (kWireframe, kPolygon or kTexture): the texture is never drawn");
      case NoteQF::kEndsNothing:
        return Warn(note.line, "\"End: " + EscapedText(text) + "\" ends nothing (Lattice, Mesh or Texture)");
      case NoteQF::kTexelsMissing:
      case NoteQF::kTexelsShort:
      case NoteQF::kTexelsUnreadable:
      case NoteQF::kTexelsOverSize:
      case NoteQF::kTexelsOverBudget:
      case NoteQF::kTexelsOutOfMemory:
      case NoteQF::kNulByte:
        // Remembered for UnknownWord: when the NUL leaves an empty keyword, the later note on the
        // same line would otherwise be blamed on a leading space.
        if (note.kind == NoteQF::kNulByte && note.number == 0) nulKeyword_ = true;
        return Warn(note.line, LoadNoteMessage(note));
      case NoteQF::kInterrupted:
      case NoteQF::kOutOfMemory:
      case NoteQF::kOverRecordLimit:
        return;  // the load's status tells it
      case NoteQF::kRunsOn:
        return Warn(note.line,
                    "the triangle's line ends with a separator, so its next number is read from line " +
                        std::to_string(note.number));
      case NoteQF::kCutShort:
        return Warn(note.line, "the file ends inside the statement: from its " +
                                   std::string(Ordinal(note.number)) + " number on, the numbers read as 0");
      case NoteQF::kSeparator:
        return;  // any character separates triangle numbers; a carriage return is reported as CR LF
    }
  }

  // The checks that need the whole scene, after the load.
  void Finish(FileQF& scene) {
    // No statement follows the last one to close it, so a line number beyond any real one does.
    // This comes before the loop because it can still add a triangle to textured_.
    FinishLine(INT64_MAX);
    for (const auto& [triangle, made] : textured_) {
      const auto& [line, index] = made;
      const TextureQF* t = triangle->texture;
      // Points are compared at the end, when the texture has all it will get, and the texture's
      // mode is also read as it stands then. A triangle with 4 corners and a texture of 3 points
      // is warned about; 4 or 5 points are enough.
      if (t != nullptr && t->mode == TextureQF::kTexture && t->pointCount < triangle->vertexCount) {
        Warn(line, "textured triangle " + std::to_string(index) + " has " +
                       std::to_string(triangle->vertexCount) + " corners but its texture only " +
                       std::to_string(t->pointCount) + " points");
      }
    }
    if (scene.FindLattice(kTurningLatticeName) == nullptr) {
      Warn(1,
           std::string("no lattice named \"") + kTurningLatticeName +
               "\": `quillfen SCENE` turns every lattice, `quillfen --scene` and the demo's placement none");
    }
  }

 private:
  void Warn(int64_t line, const std::string& message) { warn_(line, message); }

  // The checks of the statement on pendingLine, once the loader has gone
  // past it: its triangle's corners and a carriage return in it.
  void FinishLine(int64_t next) {
    // The corner count is read now and not when the triangle's note arrives, so that it covers
    // what the rest of the line added. The warnings here need the old pendingLine_, which is
    // replaced last.
    if (triangle_ != nullptr) {
      const std::string name = "triangle " + std::to_string(triangleIndex_);
      if (triangle_->vertexCount == 0) {
        Warn(pendingLine_, name + " has no corners; it is never drawn");
      } else if (triangle_->vertexCount < 3) {
        Warn(pendingLine_, name + " has fewer than three corners");
      }
      if (triangle_->texture != nullptr)
        textured_.emplace_back(triangle_, std::make_pair(pendingLine_, triangleIndex_));
      // Cleared so that the triangle is judged once and not again when the next line closes.
      triangle_ = nullptr;
    }
    if (crlf_)
      Warn(pendingLine_, "CR LF line end: the carriage return stays in the last name or word of the line");
    crlf_ = false;
    nulKeyword_ = false;
    pendingLine_ = next;
  }

  void Carried(const NoteQF& note) {
    const std::string keyword = note.keyword;
    if (keyword == "Lattice:") {
      const auto [it, fresh] = lattices_.emplace(note.text, note.line);
      if (!fresh) Duplicate(note.line, "lattice", note.text, it->second);
    } else if (keyword == "Mesh:") {
      // The lattice is part of the key, so the same mesh name in two lattices is no duplicate.
      const auto [it, fresh] =
          meshes_.emplace(std::make_pair(note.lattice, std::string(note.text)), note.line);
      if (!fresh) Duplicate(note.line, "mesh", note.text, it->second);
    } else if (keyword == "Owner:") {
      if (note.mesh != nullptr && note.mesh->owner == note.mesh) Warn(note.line, "a mesh cannot own itself");
    } else if (keyword == "Triangle:") {
      // Kept for FinishLine, which dereferences it when the next line's note comes; the triangle
      // must still exist then.
      triangle_ = note.triangle;
      triangleIndex_ = note.number;
    } else if (keyword == "Prefix:") {
      // Recorded even when the size gives no texels, so a later "Width:" or "Height:" for this
      // texture is still reported as coming too late.
      prefixed_.insert(note.texture);
      // Sizes of 0 x 64 (0) and -4 x 8 (-32) end here. A size of -2 x -3 gives 6 and passes on to
      // the test of the sides below.
      if (note.number <= 0) {
        Warn(note.line, "\"Prefix:\" with a width x height of " + std::to_string(note.number) +
                            R"(: no texels are read ("Width:" and "Height:" come first))");
      } else if (note.texture != nullptr && (note.texture->width <= 0 || note.texture->height <= 0)) {
        // Two negative sides multiply to a count that reads texels.
        Warn(note.line, "\"Prefix:\" with a width of " + std::to_string(note.texture->width) +
                            " and a height of " + std::to_string(note.texture->height) +
                            ": a side below 1 gives no picture to map, though " +
                            std::to_string(note.number) + " texels are read");
      }
    } else if (keyword == "Width:" || keyword == "Height:") {
      // The set is searched by texture, so a size set on a different texture after this one's
      // "Prefix:" brings no warning.
      if (prefixed_.contains(note.texture)) {
        Warn(note.line, Quoted(keyword) + " after \"Prefix:\": the texels were read with the earlier size");
      }
    }
  }

  void Duplicate(int64_t line, const char* what, const std::string& name, int64_t first) {
    Warn(line, std::string("duplicate ") + what + " name " + Quoted(name) + " (first on line " +
                   std::to_string(first) + "); look-ups find the first");
  }

  // The tests run from the most specific cause to the most general and the first match returns, so
  // their order decides the message. Each later test relies on the earlier ones having failed.
  void UnknownWord(int64_t line, const std::string& word) {
    if (word.empty() && nulKeyword_) return Warn(line, "the line has no keyword; it is skipped");
    if (word.empty()) return Warn(line, "the line starts with a space, so it has no keyword; it is skipped");
    size_t feeds = 0;
    size_t start = 0;
    while (start < word.size() && (word[start] == '\n' || (word[start] == '\r' && start + 1 < word.size() &&
                                                           word[start + 1] == '\n'))) {
      start += word[start] == '\r' ? 2 : 1;
      ++feeds;
    }
    if (feeds > 0) {
      const std::string swallowed = FirstWord(word.substr(start));
      // Nothing but line ends was read, so no statement was lost.
      if (swallowed.empty()) return Warn(line, "empty line");
      return Warn(line, "empty line: it swallows the statement " + Quoted(swallowed) + " on line " +
                            std::to_string(line + static_cast<int64_t>(feeds)) + ", which is skipped");
    }
    // No line end leads the word here, so a line feed found now lies after some text: "Foo\nMesh:"
    // is reported as "Foo" running on into the next line.
    if (word.find('\n') != std::string::npos) {
      return Warn(line, "unknown keyword " + Quoted(FirstWord(word)) +
                            ": the line has no space, so the reading runs on into line " +
                            std::to_string(line + 1) + ", which is skipped up to its first space and beyond");
    }
    if (word.find('\t') != std::string::npos) {
      return Warn(line, "unknown keyword " + Quoted(word) +
                            ": a tab stands where the space after the keyword "
                            "belongs; the line is skipped");
    }
    Warn(line, "unknown keyword " + Quoted(word) + "; the line is skipped");
  }

  void Unreadable(const NoteQF& note) {
    const std::string keyword = note.keyword;
    // The place is added when the reading had moved to another line than the one the statement
    // began on, since the rest of that other line is what gets dropped.
    const std::string where = note.at != note.line ? " (on line " + std::to_string(note.at) + ")" : "";
    const std::string rest = " the statement is dropped with the rest of its line" + where;
    // Number 0 means the keyword itself was too long, so there is no argument to speak of. Its
    // first 20 characters are shown, to keep the warning short.
    if (note.number == 0) {
      return Warn(note.line,
                  "a word of 80 or more characters " + Quoted(keyword.substr(0, 20) + "...") + ";" + rest);
    }
    if (note.detail == NoteQF::kTooLong) {
      if (TakesText(keyword)) {
        return Warn(note.line, Quoted(keyword) + " with a name longer than 79 characters;" + rest);
      }
      return Warn(note.line,
                  Quoted(keyword) + ": 80 or more characters before the next space or line feed;" + rest);
    }
    // Numbers count from 1, so 3 gives "the third number" and 6 gives "the next number".
    const std::string number = std::string("the ") + Ordinal(note.number) + " number";
    if (note.detail == NoteQF::kTooWide) {
      return Warn(note.line, Quoted(keyword) + ": " + number + " does not fit its field;" + rest);
    }
    Warn(note.line, Quoted(keyword) + ": " + number + " cannot be read at " + Quoted(note.text) + ";" + rest);
  }

  void Skipped(const NoteQF& note) {
    std::string text = note.text;
    if (note.detail == NoteQF::kLineSkip) {
      // One CR at the end is taken off because FinishLine warns of it. A rest of just "\r" becomes
      // empty and brings no second warning, while "abc\r" is reported as "abc".
      if (!text.empty() && text.back() == '\r') text.pop_back();  // reported as CR LF
      if (text.empty()) return;
      return Warn(note.line, "text after the last number is ignored: " + Quoted(text));
    }
    // Tested before the line feed, so text that holds both is explained by the tab.
    if (text.find('\t') != std::string::npos) {
      return Warn(note.line,
                  "a tab between numbers: the reading skips to the next space and swallows " + Quoted(text));
    }
    if (text.find('\n') != std::string::npos) {
      return Warn(
          note.line,
          Quoted(note.keyword) +
              " has too few numbers on its line: the reading of its numbers runs on past the line's end");
    }
    Warn(note.line, "text between numbers is ignored: " + Quoted(text));
  }

  // The maps and the set last for the whole load, as a duplicate or a late size can come at any
  // distance from the first statement. They grow with the number of names and textures, not with
  // the number of warnings.
  std::map<std::string, int64_t> lattices_;                       // name: first line
  std::map<std::pair<LatticeQF*, std::string>, int64_t> meshes_;  // (lattice, name): first line
  std::set<TextureQF*> prefixed_;                                 // textures that read texels
  // Triangles with a texture, with their line and index, for the check of
  // their points against the scene's end.
  std::vector<std::pair<TriangleQF*, std::pair<int64_t, int32_t>>> textured_;

  Warning warn_;
  int64_t pendingLine_ = 0;         // the line of the statement whose notes come in
  TriangleQF* triangle_ = nullptr;  // made on pendingLine
  // Has a meaning just while triangle_ is set.
  int32_t triangleIndex_ = 0;
  bool crlf_ = false;        // a carriage return on pendingLine
  bool nulKeyword_ = false;  // a NUL byte cut the keyword of pendingLine short
};

SceneCheckQF::SceneCheckQF(Warning warn) : checker_(std::make_unique<Checker>(std::move(warn))) {}

// Defined here because unique_ptr needs the complete Checker to delete it, and the header merely
// declares that class.
SceneCheckQF::~SceneCheckQF() = default;

void SceneCheckQF::Note(const NoteQF& note) {
  checker_->Note(note);
}

// Call it once, after the load and while the scene still exists: it follows the triangle pointers
// gathered during the load, and a second call would repeat the warnings about the whole scene.
void SceneCheckQF::Finish(FileQF& scene) {
  checker_->Finish(scene);
}
