// SPDX-License-Identifier: MIT
// What the loader tells its listener: each case names a fixture under
// data/loader/ and every note except those of statements carried out, as
// "line kind keyword \"text\" number detail".
#include <gtest/gtest.h>

#include <string>

#include "loader/file.h"
#include "scene_text.h"

namespace {

// Turns the notes a load sends to its listener into lines of text and compares them with written
// expectations. Recorder formats each note as it arrives, using KindName for the kind, and Notes
// loads one fixture with a Recorder attached and returns all the lines. The table cases compare
// that text with statements carried out left out, and a separate test includes them. Two more
// tests look at the objects a note points to, and at whether listening alters the loaded scene.
const char* KindName(NoteQF::Kind kind) {
  switch (kind) {
    case NoteQF::kCarried:
      return "carried";
    case NoteQF::kUnknownWord:
      return "unknown-word";
    case NoteQF::kNoContext:
      return "no-context";
    case NoteQF::kUnreadable:
      return "unreadable";
    case NoteQF::kSkipped:
      return "skipped";
    case NoteQF::kOwnerNotFound:
      return "owner-not-found";
    case NoteQF::kCornerNotFound:
      return "corner-not-found";
    case NoteQF::kTextureNotFound:
      return "texture-not-found";
    case NoteQF::kCornerDropped:
      return "corner-dropped";
    case NoteQF::kPointDropped:
      return "point-dropped";
    case NoteQF::kUnknownMode:
      return "unknown-mode";
    case NoteQF::kEndsNothing:
      return "ends-nothing";
    case NoteQF::kTexelsMissing:
      return "texels-missing";
    case NoteQF::kTexelsShort:
      return "texels-short";
    case NoteQF::kRunsOn:
      return "runs-on";
    case NoteQF::kSeparator:
      return "separator";
    case NoteQF::kCutShort:
      return "cut-short";
    case NoteQF::kTexelsUnreadable:
      return "texels-unreadable";
    case NoteQF::kTexelsOverSize:
      return "texels-over-size";
    case NoteQF::kTexelsOverBudget:
      return "texels-over-budget";
    case NoteQF::kTexelsOutOfMemory:
      return "texels-out-of-memory";
    case NoteQF::kNulByte:
      return "nul-byte";
    case NoteQF::kInterrupted:
      return "interrupted";
    case NoteQF::kOutOfMemory:
      return "out-of-memory";
    case NoteQF::kOverRecordLimit:
      return "over-record-limit";
  }
  // Reached only by a value that no case names. Since the switch has no default label, a compiler
  // that checks switches over enums can point out a kind added without a word here.
  return "?";
}

// Adds one line for each note, in the order the loader sends them. Keyword and text are escaped,
// so a carriage return in a fixture shows as \r in the expected strings and a line feed does not
// split a note in two.
struct Recorder : ListenerQF {
  bool carried = false;  // whether statements carried out are recorded too
  std::string notes;
  void Note(const NoteQF& note) override {
    // Drops carried notes unless they were asked for, so by default a fixture without trouble
    // yields an empty string.
    if (note.kind == NoteQF::kCarried && !carried) return;
    notes += std::to_string(note.line) + ' ' + KindName(note.kind) + ' ' + Escaped(note.keyword) + " \"" +
             Escaped(note.text) + "\" " + std::to_string(note.number) + ' ' + std::to_string(note.detail) +
             '\n';
  }
};

// The result of Load is not checked here; the notes are returned either way. The path is relative,
// so the tests must run from the folder that holds data/.
std::string Notes(const char* fixture, bool carried = false) {
  FileQF scene;
  Recorder recorder;
  recorder.carried = carried;
  scene.listener = &recorder;
  // The listener has to be set before this call, since the notes are sent while the file is being
  // loaded.
  scene.Load((std::string("data/loader/") + fixture).c_str());
  return recorder.notes;
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores, as GoogleTest requires.
struct NoteCase {
  const char* name;
  const char* fixture;
  std::string notes;
};

// A failing case is named by its table entry, not by its bytes.
void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.name;
}

class ListenerCase : public testing::TestWithParam<NoteCase> {};

// Compares the whole text at once, so an extra, missing or reordered note fails the case as surely
// as a wrong field.
TEST_P(ListenerCase, Tells) {
  EXPECT_EQ(Notes(GetParam().fixture), GetParam().notes) << GetParam().fixture;
}

// Must stay above kCases, which uses it while being built: objects in one source file are
// initialized in the order they are defined. In the expected note the keyword holds these 79
// letters, and the two Ks after them begin the unread text.
const std::string kK79(79, 'K');

const NoteCase kCases[] = {
    {"EmptyLine", "empty_line.qfa", "3 unknown-word \\nMesh: \"\" 6 0\n"},
    {"LineWithoutSpace", "no_space.qfa", "3 unknown-word Garbage\\nVertex: \"\" 15 0\n"},
    {"Crlf", "crlf_triangle.qfa",
     "3 skipped Vertex: \"\\r\" 0 1\n"
     "4 skipped Texture: \"\\r\" 0 1\n"
     "5 separator Triangle: \"\\r\" 0 0\n"
     "5 runs-on Triangle: \"\" 6 0\n"
     "5 unreadable Triangle: \"Vertex: 2 1 1 1\\r\" 6 0\n"
     "7 skipped Vertex: \"\\r\" 0 1\n"},
    {"Tabs", "tabs.qfa", "2 skipped Origin: \"\\t2\\t3\\nTranslate:\" 0 0\n2 skipped Origin: \" 6\" 0 1\n"},
    {"TriangleLookups", "triangles.qfa",
     "9 runs-on Triangle: \"\" 10 0\n"
     "9 corner-not-found Triangle: \"\" 9 0\n"
     "9 corner-not-found Triangle: \"\" 0 0\n"
     "9 texture-not-found Triangle: \"\" 0 0\n"
     "11 corner-not-found Triangle: \"\" 4 0\n"
     "12 corner-not-found Triangle: \"\" 9 0\n"
     "12 texture-not-found Triangle: \"\" 5 0\n"
     "13 corner-dropped Triangle: \"\" 3 0\n"
     "14 separator Triangle: \"\\t\" 0 0\n"
     "14 separator Triangle: \"\\t\" 0 0\n"
     "14 separator Triangle: \",\" 0 0\n"},
    // number: the argument that failed (0: the keyword); detail: no number
    // (0), too wide (1), too long (2); text: the rest of the line.
    {"UnreadableReads", "unreadable.qfa",
     "2 unreadable Origin: \"x 3\" 2 0\n"
     "4 unreadable Vertex: \" 0 0\" 2 1\n"
     "6 unreadable Vertex: \" 1 1 1\" 1 1\n"
     "7 unreadable Scale: \" 1 1\" 1 1\n"
     "10 unreadable Point: \" \" 2 2\n"
     "12 unreadable Lattice: \"N\" 1 2\n"
     "14 unreadable " +
         kK79 +
         " \"KK tail\" 0 2\n"
         "16 unreadable Scale: \"x 1\" 2 0\n"},
    {"UnknownModeAndTooWideColor", "color_mode.qfa",
     "5 unknown-mode Mode: \"kPolygon \" 0 0\n11 unreadable Color: \"\" 1 1\n"},
    // number: the bytes the file held; detail: the bytes wanted.
    {"TexelFiles", "texels.qfa",
     "11 texels-short Prefix: \"data/loader/three.raw\" 3 6\n"
     "27 texels-missing Prefix: \"data/loader/no-such-file.raw\" 0 0\n"
     "31 texels-short Prefix: \"data/loader/empty.raw\" 0 2\n"},
    {"OwnersPointsAndEnds", "owner_points.qfa",
     "1 no-context Owner: \"\" 0 2\n"
     "7 owner-not-found Owner: \"Nobody\" 0 0\n"
     "14 point-dropped Point: \"\" 6 0\n"
     "15 ends-nothing End: \"Something\" 0 0\n"
     "18 owner-not-found Owner: \"A\" 0 0\n"},
    // detail: the lattice (0), the mesh (1), both (2), either (3) or the
    // texture (4) is missing.
    {"MissingContexts", "no_context.qfa",
     "1 no-context Mesh: \"\" 0 0\n2 no-context Origin: \"\" 0 3\n3 no-context Scale: \"\" 0 3\n"
     "4 no-context Vertex: \"\" 0 1\n5 no-context Triangle: \"\" 0 2\n6 no-context Texture: \"\" 0 1\n"
     "7 no-context Point: \"\" 0 4\n8 no-context Width: \"\" 0 4\n9 no-context Height: \"\" 0 4\n"
     "10 no-context Color: \"\" 0 4\n11 no-context Mode: \"\" 0 4\n12 no-context Prefix: \"\" 0 4\n"
     "13 no-context Owner: \"\" 0 2\n"},
    {"NumberMissingAtTheEnd", "eof_origin.qfa", "2 cut-short Origin: \"\" 3 0\n"},
    {"LastNumberAtTheEnd", "eof_triangle.qfa", ""},
    {"CleanScene", "example.qfa", ""},
};

// The first argument, the prefix, is left empty, and the lambda puts the entry's name in place of
// its index, so a case can be picked as ListenerCase.Tells/Crlf.
INSTANTIATE_TEST_SUITE_P(, ListenerCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

TEST(Listener, IsToldEveryStatementCarriedOut) {
  EXPECT_EQ(Notes("crlf.qfa", true),
            "1 carried Lattice: \"L\\r\" 0 0\n"
            "2 carried Mesh: \"A\\r\" 0 0\n"
            "3 skipped Vertex: \"\\r\" 0 1\n"
            "3 carried Vertex: \"\" 1 0\n"
            "4 ends-nothing End: \"Mesh\\r\" 0 0\n"
            "5 carried Mesh: \"B\\r\" 0 0\n"
            "6 carried Owner: \"A\\r\" 0 0\n"
            "7 skipped Origin: \"\\r\" 0 1\n"
            "7 carried Origin: \"\" 4 0\n");

  // Counts the triangles carried out and checks that each such note points to both the triangle
  // and its mesh. Other notes return before the checks, so nothing is asked of their pointers.
  struct Triangles : ListenerQF {
    int made = 0;
    void Note(const NoteQF& note) override {
      // The keyword is made a string so that its characters are compared, with the colon as part
      // of the word.
      if (note.kind != NoteQF::kCarried || std::string(note.keyword) != "Triangle:") return;
      ++made;
      EXPECT_NE(note.triangle, nullptr);
      EXPECT_NE(note.mesh, nullptr);
    }
  } triangles;
  FileQF scene;
  scene.listener = &triangles;
  ASSERT_TRUE(scene.Load("data/loader/triangles.qfa"));
  // The same fixture gives the lookup notes listed under TriangleLookups; this count is of carried
  // Triangle: notes alone.
  EXPECT_EQ(triangles.made, 6);
}

// A listener changes nothing the loader does.
TEST(Listener, LeavesTheSceneAsItIs) {
  // Each of these fixtures produces notes in the table above, so the loads compared here do go
  // through the reporting of trouble.
  for (const char* fixture : {"unreadable.qfa", "triangles.qfa", "crlf_triangle.qfa", "texels.qfa"}) {
    FileQF plain;
    // Loaded with no listener set, this scene is the measure for the second one. Both results of
    // Load are ignored, and the test rests on the text of the two scenes being equal.
    plain.Load((std::string("data/loader/") + fixture).c_str());
    FileQF heard;
    Recorder recorder;
    heard.listener = &recorder;
    heard.Load((std::string("data/loader/") + fixture).c_str());
    EXPECT_EQ(SceneText(plain), SceneText(heard)) << fixture;
  }
}

}  // namespace
