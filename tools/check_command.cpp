// qf check: loads scene files with the real loader and reports, GCC-style,
// what the loader passes over and what the format silently gets wrong. The
// loader's listener tells what it decided, line by line, so the checker
// never reads the file a second way.
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "loader/listener.h"
#include "render/startup.h"
#include "scene/lattice.h"
#include "scene/mesh.h"
#include "scene_tools.h"

namespace {

struct Warning {
  int64_t line;
  std::string message;
};

std::string Quoted(const std::string& text) {
  return "\"" + Escaped(text) + "\"";
}

// The first word of what follows the line feeds an empty line leaves in a
// keyword: the statement the empty line swallows.
std::string FirstWord(const std::string& text) {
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
  return keyword == "Lattice:" || keyword == "Mesh:" || keyword == "Owner:" || keyword == "Mode:" ||
         keyword == "Prefix:" || keyword == "End:";
}

const char* Ordinal(int32_t n) {
  static const char* const kOrdinals[] = {"", "first", "second", "third", "fourth", "fifth"};
  return n >= 1 && n <= 5 ? kOrdinals[n] : "next";
}

// Turns the loader's notes into warnings.
class Checker : public ListenerQF {
 public:
  void Note(const NoteQF& note) override {
    const std::string keyword = note.keyword;
    const std::string text = note.text;
    if (keyword.find('\r') != std::string::npos || text.find('\r') != std::string::npos)
      crlf.insert(note.line);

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
        return Warn(note.line, "\"End: " + Escaped(text) + "\" ends nothing (Lattice, Mesh or Texture)");
      case NoteQF::kTexelsMissing:
        return Warn(note.line,
                    "cannot open the texel file " + Quoted(text) + "; the texture keeps its texels");
      case NoteQF::kTexelsShort:
        return Warn(note.line, "the texel file " + Quoted(text) + " holds " + std::to_string(note.number) +
                                   " bytes of the " + std::to_string(note.detail) +
                                   " the texture needs; the texel where it ends is 255, those after it 0");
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
    for (const auto& [triangle, made] : triangles) {
      const auto& [line, index] = made;
      const std::string name = "triangle " + std::to_string(index);
      if (triangle->vertexCount == 0) {
        Warn(line, name + " has no corners; it is never drawn");
      } else if (triangle->vertexCount < 3) {
        Warn(line, name + " has fewer than three corners");
      }
      const TextureQF* t = triangle->texture;
      if (t != nullptr && t->mode == TextureQF::kTexture && t->pointCount < triangle->vertexCount) {
        Warn(line, "textured " + name + " has " + std::to_string(triangle->vertexCount) +
                       " corners but its texture only " + std::to_string(t->pointCount) + " points");
      }
    }
    for (const int64_t line : crlf) {
      Warn(line, "CR LF line end: the carriage return stays in the last name or word of the line");
    }
    if (scene.FindLattice(startup::kAnimatedLattice) == nullptr) {
      Warn(1,
           std::string("no lattice named \"") + startup::kAnimatedLattice + "\": the viewer turns nothing");
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Warning& a, const Warning& b) { return a.line < b.line; });
  }

  std::vector<Warning> warnings;

 private:
  void Warn(int64_t line, std::string message) { warnings.push_back({line, std::move(message)}); }

  void Carried(const NoteQF& note) {
    const std::string keyword = note.keyword;
    if (keyword == "Lattice:") {
      const auto [it, fresh] = lattices.emplace(note.text, note.line);
      if (!fresh) Duplicate(note.line, "lattice", note.text, it->second);
    } else if (keyword == "Mesh:") {
      const auto [it, fresh] =
          meshes.emplace(std::make_pair(note.lattice, std::string(note.text)), note.line);
      if (!fresh) Duplicate(note.line, "mesh", note.text, it->second);
    } else if (keyword == "Owner:") {
      if (note.mesh != nullptr && note.mesh->owner == note.mesh) Warn(note.line, "a mesh cannot own itself");
    } else if (keyword == "Triangle:") {
      triangles[note.triangle] = {note.line, note.number};
    } else if (keyword == "Prefix:") {
      prefixed.insert(note.texture);
      if (note.number <= 0) {
        Warn(note.line, "\"Prefix:\" with a width x height of " + std::to_string(note.number) +
                            R"(: no texels are read ("Width:" and "Height:" come first))");
      }
    } else if (keyword == "Width:" || keyword == "Height:") {
      if (prefixed.contains(note.texture)) {
        Warn(note.line, Quoted(keyword) + " after \"Prefix:\": the texels were read with the earlier size");
      }
    }
  }

  void Duplicate(int64_t line, const char* what, const std::string& name, int64_t first) {
    Warn(line, std::string("duplicate ") + what + " name " + Quoted(name) + " (first on line " +
                   std::to_string(first) + "); look-ups find the first");
  }

  void UnknownWord(int64_t line, const std::string& word) {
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
      if (swallowed.empty()) return Warn(line, "empty line");
      return Warn(line, "empty line: it swallows the statement " + Quoted(swallowed) + " on line " +
                            std::to_string(line + static_cast<int64_t>(feeds)) + ", which is skipped");
    }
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
    const std::string where = note.at != note.line ? " (on line " + std::to_string(note.at) + ")" : "";
    const std::string rest = " the statement is dropped with the rest of its line" + where;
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
    const std::string number = std::string("the ") + Ordinal(note.number) + " number";
    if (note.detail == NoteQF::kTooWide) {
      return Warn(note.line, Quoted(keyword) + ": " + number + " does not fit its field;" + rest);
    }
    Warn(note.line, Quoted(keyword) + ": " + number + " cannot be read at " + Quoted(note.text) + ";" + rest);
  }

  void Skipped(const NoteQF& note) {
    std::string text = note.text;
    if (note.detail == NoteQF::kLineSkip) {
      if (!text.empty() && text.back() == '\r') text.pop_back();  // reported as CR LF
      if (text.empty()) return;
      return Warn(note.line, "text after the last number is ignored: " + Quoted(text));
    }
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

  std::map<std::string, int64_t> lattices;                       // name: first line
  std::map<std::pair<LatticeQF*, std::string>, int64_t> meshes;  // (lattice, name): first line
  std::map<TriangleQF*, std::pair<int64_t, int32_t>> triangles;  // line and index
  std::set<TextureQF*> prefixed;                                 // textures that read texels
  std::set<int64_t> crlf;                                        // lines with a carriage return
};

// 0 clean, 1 warnings, 2 unreadable.
int CheckScene(const std::string& path, std::ostream& err) {
  FileQF scene;
  Checker checker;
  scene.listener = &checker;
  std::string error;
  if (!LoadSceneFile(scene, path, &error)) {
    err << "qf check: " << path << ": cannot read the scene file: " << error << '\n';
    return 2;
  }
  checker.Finish(scene);
  for (const Warning& w : checker.warnings)
    err << path << ':' << w.line << ": warning: " << w.message << '\n';
  return checker.warnings.empty() ? 0 : 1;
}

}  // namespace

int CheckScenes(const std::vector<std::string>& paths, std::ostream& err) {
  int status = 0;
  for (const std::string& path : paths) status = std::max(status, CheckScene(path, err));
  return status;
}

void AddCheckCommand(CLI::App& qf, std::vector<Command>& commands) {
  auto files = std::make_shared<std::vector<std::string>>();
  CLI::App* app = qf.add_subcommand(
      "check", "Load scene files with the loader and warn about everything it passes over or gets wrong");
  app->add_option("files", *files, "Scene files to check")->required();
  app->footer(
      "Warnings go to stderr as FILE:LINE: warning: MESSAGE. Texel files are looked up in the scene\n"
      "file's folder, as the viewer finds them when it runs there.\n"
      "Exit status: 0 every file is clean, 1 a file has warnings, 2 a file cannot be read.\n");
  commands.push_back({app, [files] { return CheckScenes(*files, std::cerr); }});
}
