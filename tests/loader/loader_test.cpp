// SPDX-License-Identifier: MIT
// The loader on small scene files: each case names a fixture under
// data/loader/ and the whole scene model it must build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "loader/file.h"
#include "scene_text.h"

namespace {

namespace fs = std::filesystem;

struct LoadCase {
  const char* name;     // what the case shows
  const char* fixture;  // under data/loader/
  std::string scene;    // SceneText of the model it builds
};

// A failing case is named by its table entry, not by its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

std::string Load(const char* fixture, bool* loaded = nullptr) {
  FileQF scene;
  const bool result = scene.Load((std::string("data/loader/") + fixture).c_str());
  if (loaded != nullptr) *loaded = result;
  return SceneText(scene);
}

class LoaderCase : public testing::TestWithParam<LoadCase> {};

TEST_P(LoaderCase, Builds) {
  const LoadCase& c = GetParam();
  bool loaded = false;
  EXPECT_EQ(Load(c.fixture, &loaded), c.scene) << c.fixture;
  EXPECT_TRUE(loaded);
}

const std::string kM79(79, 'M');

const LoadCase kCases[] = {
    {"TheExampleScene", "example.qfa",
     "registry origin 0,0,-100 triangles 3\n"
     "lattice \"Tazu\" origin 0,0,300 scales 1.5,1.5,1.5\n"
     " mesh \"Hull\"\n"
     "  vertex 1 -40,-40,0\n"
     "  vertex 4 -40,40,0\n"
     "  vertex 3 40,40,0\n"
     "  vertex 2 40,-40,0\n"
     "  texture 1 mode 3 color 0 size 64x64 points 0,0 63,0 63,63 texels 4096: sum 522240\n"
     "  texture 2 mode 2 color 42 size 0x0\n"
     "  triangle 1 corners 1 2 3 texture 1\n"
     "  triangle 2 corners 1 3 4 texture 2\n"
     " mesh \"Fin\" owner \"Hull\" angles 0,30,0\n"
     "  vertex 1 0,-40,0\n"
     "  vertex 3 0,-40,40\n"
     "  vertex 2 0,-80,20\n"
     "  texture 1 mode 1 color 7 size 0x0\n"
     "  triangle 1 corners 1 2 3 texture 1\n"},
    // The empty line's line feed starts the next keyword, "\nMesh:", which
    // matches nothing: mesh B is never made and the vertex goes to A.
    {"EmptyLineSwallowsTheNextStatement", "empty_line.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n  vertex 1 1,2,3\n"},
    // "Garbage\nVertex:" is read as one word; the rest of that line goes too.
    {"LineWithoutSpaceRunsIntoTheNext", "no_space.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n  vertex 2 4,5,6\n"},
    {"SecondSpaceStartsTheName", "two_spaces.qfa", "registry triangles 0\nlattice \" Name\"\n"},
    // The carriage return stays in names and words: "End: Mesh\r" ends
    // nothing, so B's "Owner:" finds "A\r"; numbers are unaffected.
    {"CrlfKeepsCarriageReturnsInNames", "crlf.qfa",
     "registry triangles 0\nlattice \"L\\r\"\n mesh \"A\\r\"\n  vertex 1 1,2,3\n"
     " mesh \"B\\r\" owner \"A\\r\" origin 4,5,6\n"},
    // On a triangle line the carriage return is a separator: the last number
    // becomes a corner, the next is looked for on the next line, which is
    // dropped when none stands there.
    {"CrlfTriangleEatsTheNextLine", "crlf_triangle.qfa",
     "registry triangles 1\nlattice \"L\\r\"\n mesh \"A\\r\"\n  vertex 1 0,0,0\n  vertex 3 2,2,2\n"
     "  texture 1 mode 0 color 0 size 0x0\n  triangle 1 corners 1 1 1 1 texture none\n"},
    // Two numbers: the separator skip runs into the next line and z is read
    // there (7; the rest of that line is skipped). When no number stands
    // there the statement is dropped, with the rest of that line ("B").
    {"TwoNumbersReadZFromTheNextLine", "short_origin.qfa",
     "registry triangles 0\nlattice \"L\" origin 1,2,7\n mesh \"A\" origin 4,5,6\n"},
    {"TabsMakeTheSeparatorSkipSwallowNumbers", "tabs.qfa",
     "registry triangles 0\nlattice \"L\" origin 1,4,5\n"},
    // 300 keeps its low 8 bits, -1 gives 255, 65535 does not fit 16 bits and
    // is dropped; "kPolygon " with its space is no mode.
    {"ColorKeepsLowBitsAndModeMatchesExactly", "color_mode.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n"
     "  texture 1 mode 0 color 44 size 0x0\n"
     "  texture 3 mode 3 color 0 size 0x0\n"
     "  texture 2 mode 1 color 255 size 0x0\n"},
    // 7: no corners; 8: a space before the line feed, so 1 is a corner and
    // the numbers of the next line follow (9 and 0 found nowhere); 10 and 11:
    // unknown indices add no corner and no texture; 12: the sixth corner is
    // dropped; 13: any character separates.
    {"TriangleStatements", "triangles.qfa",
     "registry triangles 6\nlattice \"L\"\n mesh \"A\"\n"
     "  vertex 1 0,0,0\n  vertex 3 0,1,0\n  vertex 2 1,0,0\n"
     "  texture 1 mode 0 color 0 size 0x0\n"
     "  triangle 7 corners texture none\n"
     "  triangle 13 corners 3 2 1 texture 1\n"
     "  triangle 12 corners 1 2 3 1 2 texture 1\n"
     "  triangle 11 corners 1 2 3 texture none\n"
     "  triangle 10 corners 1 2 3 texture 1\n"
     "  triangle 8 corners 1 2 3 1 texture none\n"},
    // With the lattice ended the triangle is skipped while the vertex and the
    // texture still go to the mesh; with both ended "Scale:" and "Origin:"
    // do nothing and "Rotate:" and "Translate:" move the registry.
    {"StatementsAfterTheirContextEnded", "ended_lattice.qfa",
     "registry origin -4,-5,-6 angles 359,358,357 triangles 0\nlattice \"L\"\n mesh \"A\"\n"
     "  vertex 1 1,1,1\n  texture 1 mode 0 color 0 size 0x0\n"},
    // 1: a longer file is read no further, a later "Width:" keeps the buffer;
    // 2: a short file ends in 255, the texels after it are 0; 3 and 4: a size
    // of 0 or less attaches an empty buffer, also in place of an earlier one;
    // 5: a missing file changes nothing; 6: an empty file.
    {"TexelFiles", "texels.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n"
     "  texture 1 mode 0 color 0 size 5x2 texels 4: 1 2 3 4\n"
     "  texture 6 mode 0 color 0 size 2x1 texels 2: 255 0\n"
     "  texture 5 mode 0 color 0 size 2x1 texels 1: 1\n"
     "  texture 4 mode 0 color 0 size -2x1\n"
     "  texture 3 mode 0 color 0 size 0x9\n"
     "  texture 2 mode 0 color 0 size 3x2 texels 6: 1 2 3 255 0 0\n"},
    // Each failed read drops its statement and the rest of its line, and
    // the next line is read as usual: a letter for a number, numbers too
    // wide for 16 bits, 32 bits or a float, 80 spaces before the line feed,
    // a name of 80 characters (79 still fit) and a word of 81.
    {"UnreadableStatementsAreDropped", "unreadable.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\" scales 2,2,2\n  vertex 2 1,2,3\n"
     "  texture 1 mode 0 color 0 size 0x0 points 3,4\n"
     " mesh \"" +
         kM79 + "\"\n  vertex 4 4,4,4\n"},
    // The triangle is made before its corners are read: an unreadable index
    // makes none, an unreadable corner or texture keeps the corners before it.
    {"UnreadableTriangleKeepsItsCorners", "triangle_failure.qfa",
     "registry triangles 2\nlattice \"L\"\n mesh \"A\"\n"
     "  vertex 1 0,0,0\n  vertex 3 2,2,2\n  vertex 2 1,0,0\n"
     "  texture 1 mode 0 color 0 size 0x0\n"
     "  triangle 5 corners 1 2 texture none\n"
     "  triangle 6 corners 1 2 texture none\n"},
    // The end of the file counts as the line feed after the last number.
    {"TriangleAtTheEndOfTheFile", "eof_triangle.qfa",
     "registry triangles 1\nlattice \"L\"\n mesh \"A\"\n  vertex 1 0,0,0\n"
     "  texture 1 mode 0 color 0 size 0x0\n  triangle 3 corners 1 1 1 texture 1\n"},
    // Meeting the end of the file is no failure; the missing z reads as 0.
    {"NumbersMissingAtTheEndOfTheFile", "eof_origin.qfa",
     "registry triangles 0\nlattice \"L\" origin 1,2,0\n"},
    // "Owner:" looks in the current lattice only; a sixth point is dropped.
    {"OwnersAndPoints", "owner_points.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n mesh \"B\" owner \"A\"\n mesh \"C\"\n"
     "  texture 1 mode 0 color 0 size 0x0 points 1,1 2,2 3,3 4,4 5,5\n"
     "lattice \"M\"\n mesh \"D\"\n"},
    // Points past the fifth are dropped, and nothing is left allocated for
    // them (LeakSanitizer, in the sanitizer build).
    {"SevenPointsKeepFive", "seven_points.qfa",
     "registry triangles 0\nlattice \"L\"\n mesh \"A\"\n"
     "  texture 1 mode 0 color 0 size 0x0 points 1,1 2,2 3,3 4,4 5,5\n"},
    // Without any context only "Rotate:" acts, on the registry.
    {"NoContextDoesNothing", "no_context.qfa", "registry angles 350,0,0 triangles 0\n"},
};

INSTANTIATE_TEST_SUITE_P(, LoaderCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST(Loader, UnopenableFileLeavesTheRegistryUnchanged) {
  FileQF scene;
  EXPECT_FALSE(scene.Load("data/loader/no-such-scene.qfa"));
  EXPECT_EQ(SceneText(scene), "registry triangles 0\n");
  EXPECT_NE(scene.stream, nullptr);
}

TEST(Loader, DirectoryIsNoSceneFile) {
  FileQF scene;
  EXPECT_FALSE(scene.Load("data/loader"));
  EXPECT_EQ(SceneText(scene), "registry triangles 0\n");
}

// The current pointers stay where the file left them.
TEST(Loader, LoadClearsNothingWhenItEnds) {
  FileQF scene;
  ASSERT_TRUE(scene.Load("data/loader/color_mode.qfa"));
  EXPECT_EQ(scene.lattice, scene.FindLattice("L"));
  EXPECT_EQ(scene.mesh, scene.FindMesh("L", "A"));
  ASSERT_NE(scene.texture, nullptr);
  EXPECT_EQ(scene.texture->mode, TextureQF::kTexture);
}

// The scene file is opened for reading only, so one that may not be
// written loads. As root permissions do not stop an open for writing, the
// load then runs as an unprivileged user in a child of this test.
constexpr const char* kReadOnlyVariable = "QF_READ_ONLY_SCENE";

TEST(Loader, ReadOnlySceneFileLoads) {
  const fs::path folder = fs::temp_directory_path() / ("qf_read_only_" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const fs::path file = folder / "scene.qfa";
  fs::copy_file("data/loader/example.qfa", file, fs::copy_options::overwrite_existing);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  if (geteuid() != 0) {
    FileQF scene;
    EXPECT_TRUE(scene.Load(file.c_str()));
    EXPECT_NE(scene.FindLattice("Tazu"), nullptr);
  } else {
    const std::string command = std::string(kReadOnlyVariable) + "='" + file.string() +
                                "' setpriv --reuid=nobody --regid=nogroup --clear-groups " +
                                fs::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=ReadOnlyChild.* > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    fs::remove_all(folder);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126) {
      GTEST_SKIP() << "cannot run the load as an unprivileged user (setpriv as nobody): status " << status;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the load as user nobody failed";
    return;
  }
  fs::remove_all(folder);
}

// The child's side: runs only when the variable names the file.
TEST(ReadOnlyChild, Loads) {
  const char* file = std::getenv(kReadOnlyVariable);
  if (file == nullptr) GTEST_SKIP() << "run by Loader.ReadOnlySceneFileLoads";
  ASSERT_NE(access(file, W_OK), 0) << "the file is writable";
  FileQF scene;
  EXPECT_TRUE(scene.Load(file));
  EXPECT_NE(scene.FindLattice("Tazu"), nullptr);
}

}  // namespace
