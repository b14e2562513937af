// SPDX-License-Identifier: MIT
// qf check: one fixture per family of warnings under data/loader/check/,
// with the exact lines it must print; the demo scene checks clean; and the
// command's exit status and help.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "run_qf.h"
#include "scene_tools.h"

namespace {

// Tests the scene check from two sides: CheckScenes called directly with paths and a stream, and
// the qf program run through RunQf or RunShell. The table pairs fixtures with the warnings they
// must give, and Warns compares the whole text and the status for each row. The status is 0 for
// clean files, 1 for warnings and 2 as soon as one file cannot be read. Fixture paths are
// relative, so the tests depend on running in the folder that holds data.
struct CheckCase {
  const char* name;
  const char* fixture;   // under data/loader/check/
  std::string warnings;  // what it prints, each line after "FILE:"
};

// A failing case is named by its table entry, not by its bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

// Gives the rows of kCases to one test body, one row per test.
class CheckFamily : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckFamily, Warns) {
  const std::string path = std::string("data/loader/check/") + GetParam().fixture;
  std::ostringstream err;
  // Calls the check in this process, so its text can be taken from a string stream instead of a
  // pipe.
  const int status = CheckScenes({path}, err);
  std::string expected;
  std::istringstream lines(GetParam().warnings);
  // Puts the path and a colon before each table line: "2: warning: ..." for unknown.qfa becomes
  // "data/loader/check/unknown.qfa:2: warning: ...". An empty text gives no lines at all, which is
  // what a clean fixture must print.
  for (std::string line; std::getline(lines, line);) expected += path + ':' + line + '\n';
  EXPECT_EQ(err.str(), expected);
  // The status follows from the text, so a row needs no field for it; these fixtures can all be
  // read, so 2 does not occur.
  EXPECT_EQ(status, expected.empty() ? 0 : 1);
}

// The number that opens each text is a line of the fixture, so adding or removing a line there
// shifts the numbers here. The comparison is exact: the order of the warnings, a repeated warning
// for the same line and the final newline all count. Neighbouring literals join into one string,
// and a text ends only at the closing brace of its row. In the Tabs row the doubled backslash
// stands for a printed backslash and t, not for a tab.
const CheckCase kCases[] = {
    {"UnknownKeyword", "unknown.qfa", "2: warning: unknown keyword \"Colour:\"; the line is skipped\n"},
    {"EmptyLine", "empty_line.qfa",
     "3: warning: empty line: it swallows the statement \"Vertex:\" on line 4, which is skipped\n"},
    {"CrlfLineEnds", "crlf.qfa",
     "2: warning: CR LF line end: the carriage return stays in the last name or word of the line\n"
     "3: warning: CR LF line end: the carriage return stays in the last name or word of the line\n"},
    {"Tabs", "tabs.qfa",
     "2: warning: a tab between numbers: the reading skips to the next space and swallows \"\\t2\"\n"},
    {"MissingContext", "context.qfa",
     "1: warning: \"Mesh:\" needs a current lattice; the statement does nothing\n"
     "3: warning: \"Point:\" needs a current texture; the statement does nothing\n"},
    {"OwnerNotFound", "owner.qfa",
     "3: warning: \"Owner:\" names \"B\", which is no mesh of the current lattice; the owner stays "
     "unchanged\n"
     "4: warning: a mesh cannot own itself\n"},
    {"TriangleIndicesNotFound", "indices.qfa",
     "7: warning: triangle corner 3: the mesh has no vertex 3; no corner is added\n"
     "7: warning: triangle texture 9: the mesh has no texture 9; the triangle is never drawn\n"
     "7: warning: triangle 1 has fewer than three corners\n"
     "8: warning: triangle 2 has no corners; it is never drawn\n"},
    {"FewerTexturePointsThanCorners", "points.qfa",
     "10: warning: textured triangle 1 has 3 corners but its texture only 2 points\n"},
    {"MoreThanFiveCornersOrPoints", "five.qfa",
     "10: warning: more than five texture points: this point is dropped\n"
     "11: warning: more than five corners: corner 1 is dropped\n"},
    // -2 x -2 multiply to 4 texels, which are read.
    {"NegativeSides", "negative_sides.qfa",
     "6: warning: \"Prefix:\" with a width of -2 and a height of -2: a side below 1 gives no picture to map, "
     "though 4 texels are read\n"},
    {"SizeAfterPrefix", "prefix_order.qfa",
     "4: warning: \"Prefix:\" with a width x height of 0: no texels are read (\"Width:\" and \"Height:\" "
     "come "
     "first)\n"
     "5: warning: \"Width:\" after \"Prefix:\": the texels were read with the earlier size\n"
     "6: warning: \"Height:\" after \"Prefix:\": the texels were read with the earlier size\n"},
    {"ShortOrMissingTexelFile", "texels.qfa",
     "6: warning: the texel file \"four.raw\" holds 4 bytes of the 8 the texture needs; the texel where it "
     "ends "
     "is 255, those after it 0\n"
     "7: warning: cannot open the texel file \"none.raw\" (data/loader/check/none.raw): No such file or "
     "directory; the texture keeps its texels\n"},
    {"UnknownMode", "mode.qfa",
     "4: warning: unknown mode \"Polygon\" (kWireframe, kPolygon or kTexture): the texture is never drawn\n"},
    {"EndThatEndsNothing", "end.qfa",
     "2: warning: \"End: Lattice \" ends nothing (Lattice, Mesh or Texture)\n"},
    {"NumbersThatCannotBeRead", "numbers.qfa",
     "2: warning: \"Origin:\": the second number cannot be read at \"two 3\"; the statement is dropped with "
     "the "
     "rest of its line\n"
     "3: warning: \"Origin:\": the third number does not fit its field; the statement is dropped with the "
     "rest "
     "of its line\n"
     "4: warning: \"Origin:\" has too few numbers on its line: the reading of its numbers runs on past the "
     "line's end\n"
     "4: warning: the file ends inside the statement: from its third number on, the numbers read as 0\n"},
    {"NameOver79Characters", "names.qfa",
     "2: warning: \"Mesh:\" with a name longer than 79 characters; the statement is dropped with the rest of "
     "its "
     "line\n"},
    {"DuplicateNames", "duplicates.qfa",
     "3: warning: duplicate mesh name \"A\" (first on line 2); look-ups find the first\n"
     "6: warning: duplicate lattice name \"Tazu\" (first on line 1); look-ups find the first\n"},
    {"NoTazu", "no_tazu.qfa",
     "1: warning: no lattice named \"Tazu\": `quillfen SCENE` turns every lattice, `quillfen --scene` and "
     "the demo's placement none\n"},
    {"CleanScene", "clean.qfa", ""},
};

// The empty first argument leaves the suite without a prefix. The row's name becomes the end of
// the test's name, as in CheckFamily.Warns/Tabs, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(, CheckFamily, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(Check, DemoSceneIsClean) {
  std::ostringstream err;
  // QF_ASSETS must be a string literal, since it is joined to the file name by standing next to
  // it.
  EXPECT_EQ(CheckScenes({QF_ASSETS "/circumvent.qfa"}, err), 0);
  EXPECT_EQ(err.str(), "");
}

TEST(Check, UnreadableFileGivesTwoOthersAreChecked) {
  std::ostringstream err;
  // The three paths are a missing file, one with a warning and a folder. The middle one must still
  // be checked after the first fails, and status 2 outranks the 1 it would give alone.
  EXPECT_EQ(CheckScenes({"data/loader/check/none.qfa", "data/loader/check/unknown.qfa", "data/loader"}, err),
            2);
  // Messages come in the order of the paths. An unreadable file is reported under the command's
  // name, a warning under the file's path and line.
  EXPECT_EQ(err.str(),
            "qf check: data/loader/check/none.qfa: cannot read the scene file: No such file or directory\n"
            "data/loader/check/unknown.qfa:2: warning: unknown keyword \"Colour:\"; the line is skipped\n"
            "qf check: data/loader: cannot read the scene file: is a folder, not a regular file\n");
}

// The command itself: exit status and where its words go.

TEST(CheckCommand, ExitStatusTellsCleanWarningsAndUnreadable) {
  // The single quotes keep the path one word for the shell, even with blanks in it.
  const QfRun clean = RunQf(std::string("check '") + QF_ASSETS + "/circumvent.qfa'");
  EXPECT_EQ(clean.status, 0);
  // Joining both streams checks at once that a clean file prints nothing on either.
  EXPECT_EQ(clean.out + clean.err, "");

  const QfRun warned = RunQf("check data/loader/check/unknown.qfa");
  EXPECT_EQ(warned.status, 1);
  // Warnings go to standard error and leave standard output empty.
  EXPECT_EQ(warned.out, "");
  EXPECT_EQ(warned.err,
            "data/loader/check/unknown.qfa:2: warning: unknown keyword \"Colour:\"; the line is skipped\n");

  EXPECT_EQ(RunQf("check data/loader/check/none.qfa").status, 2);
  EXPECT_EQ(RunQf("check").status, 2);  // no file named
}

TEST(CheckCommand, HelpNamesTheUsageAndTheExitStatus) {
  // Help that was asked for goes to standard output with status 0. Only the usage line and the
  // exit statuses are looked for, so other help text may change freely.
  const QfRun help = RunQf("check --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: qf check [OPTIONS] files..."), std::string::npos) << help.out;
  EXPECT_NE(
      help.out.find("Exit status: 0 every file is clean, 1 a file has warnings, 2 a file cannot be read."),
      std::string::npos);
}

}  // namespace

namespace {

// "-" is standard input, read as a scene file is; its texel files are found
// in the current folder.
TEST(CheckCommand, StandardInputIsAScene) {
  // In a subshell: RunShell gives the command line's own input no bytes.
  const QfRun run =
      RunShell(std::string("(printf 'Lattice: Tazu\\nBogus: 1\\n' | '") + QF_BINARY + "' check -)");
  EXPECT_EQ(run.status, 1);
  // The dash stands where a file's path would, followed by the line number as usual.
  EXPECT_EQ(run.err, "-:2: warning: unknown keyword \"Bogus:\"; the line is skipped\n");
  // Dump accepts the dash too. Its lattice is not called Tazu, yet the status is 0.
  const QfRun dump = RunShell(std::string("(printf 'Lattice: L\\n' | '") + QF_BINARY + "' dump -)");
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"name\": \"L\""), std::string::npos) << dump.out;
  // The shell can open the root folder as input, so the failure has to be noticed by the program
  // itself.
  const QfRun folder = RunShell(std::string("('") + QF_BINARY + "' check - < /)");
  EXPECT_EQ(folder.status, 2);
  // The wording differs from that for a named folder: "not a file" instead of "not a regular
  // file", as standard input may also be a pipe, like the ones above.
  EXPECT_EQ(folder.err, "qf check: -: cannot read the scene file: is a folder, not a file\n");
}

}  // namespace
