// SPDX-License-Identifier: MIT
// The exit status and first line of stderr of qf and quillfen, for what a
// user gets wrong: missing or unknown commands, bad option values, outputs
// that cannot be written or would replace an input, no display. One table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "run_qf.h"

namespace {

// One run of a program and what it must answer. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores. The arguments go to the shell as
// written, so a row quotes what the shell would otherwise take for itself, as in '#12345' or the
// empty ''.
struct Case {
  const char* name;
  const char* program;  // "qf" or "quillfen"
  const char* arguments;
  int status;
  // The last line of stderr, or its start when it ends in "...".
  const char* message;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Case. A
// failing row is then shown as its command line.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.program << ' ' << c.arguments;
}

// The last line but the pointer to --help: what stopped the program comes
// after any warning.
std::string LastLine(std::string text) {
  // Each turn returns or cuts off at least one line, so the loop ends. "qf: bad\nTry 'qf
  // --help'\n" loses its last newline, then its "Try '" line, and the second turn returns "qf:
  // bad". Empty text returns an empty line, which is what the rows for help and versions expect.
  for (;;) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t newline = text.rfind('\n');
    const std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
    // A "Try '" line with nothing before it is returned as it is, since there is no earlier line
    // to fall back on.
    if (line.rfind("Try '", 0) != 0 || newline == std::string::npos) return line;
    // Cuts the newline as well. A blank line before the pointer leaves one newline at the end,
    // which the next turn removes.
    text.resize(newline);
  }
}

// Only the program's path is quoted; the arguments stay bare so that the shell splits them into
// words. Any program name but "qf" runs the viewer.
QfRun RunProgram(const Case& c) {
  const std::string program = std::string(c.program) == "qf" ? QF_BINARY : QUILLFEN_BINARY;
  // No display: the viewer's cases are all refused before a window could open.
  return RunShell("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + c.arguments);
}

// Holds no state: it only ties the tests below to the rows of the table.
class ExitStatus : public testing::TestWithParam<Case> {};

TEST_P(ExitStatus, StatusAndMessage) {
  const Case& c = GetParam();
  const QfRun run = RunProgram(c);
  // The whole of stderr is printed on a mismatch, because the message checked below is only its
  // last line.
  EXPECT_EQ(run.status, c.status) << run.err;
  const std::string expected = c.message;
  const std::string line = LastLine(run.err);
  // The size is tested first because an empty message would make size() - 3 wrap around. For
  // "...cannot write the surface: ..." only the text before the three dots is compared, which
  // leaves the system's own reason open.
  if (expected.size() >= 3 && expected.compare(expected.size() - 3, 3, "...") == 0) {
    // A line shorter than the expected start is taken whole by substr, so it fails the comparison
    // and does not throw.
    EXPECT_EQ(line.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3));
  } else {
    EXPECT_EQ(line, expected);
  }
}

// Status 0 goes with an empty message, 2 with a refusal, and 1 with the viewer lacking a display.
// The data paths are relative, so the tests must run from the folder that holds data. Some rows
// depend on things outside the table: SceneOverItsLimit states the size of overlap.qfa, 600 bytes,
// and changes with that file, and /nonexistent must not exist. TurnsPastInt takes 2147483648, one
// more than the largest 32-bit int.
constexpr Case kCases[] = {
    {"QfNoCommand", "qf", "", 2,
     "qf: a command is required: bench, check, dump, export-web, import, palette, render, texture or "
     "thumbnail"},
    {"QfUnknownCommand", "qf", "bogus", 2,
     "qf: 'bogus' is not a qf command; the commands are bench, check, dump, export-web, import, palette, "
     "render, texture or thumbnail"},
    {"QfCommandMisspelt", "qf", "rendr x.qfa", 2,
     "qf: 'rendr' is not a qf command (did you mean 'render'?); the commands are bench, check, dump, "
     "export-web, import, palette, render, texture or thumbnail"},
    {"QfVersion", "qf", "--version", 0, ""},
    {"QfHelp", "qf", "--help", 0, ""},
    {"TurnsNotANumber", "qf", "render --turns abc", 2, "qf render: --turns: \"abc\" is not a number"},
    {"TurnsPastInt", "qf", "render --turns 2147483648", 2,
     "qf render: --turns: 2147483648 is out of range: it must be 0 to 2147483647"},
    {"TurnsNegative", "qf", "render --turns -3", 2,
     "qf render: --turns: -3 is out of range: it must be 0 to 2147483647"},
    {"SpinTwoValues", "qf", "render --spin 1,2", 2,
     "qf render: --spin: \"1,2\" is not three whole degrees AX,AY,AZ in -359..359"},
    {"SpinPast359", "qf", "render --spin 1,2,400", 2,
     "qf render: --spin: \"1,2,400\" is not three whole degrees AX,AY,AZ in -359..359"},
    {"UnknownColour", "qf", "render --background-color puce", 2,
     "qf render: --background-color: \"puce\" is not #rrggbb or a colour's name"},
    {"FitAndNoFit", "qf", "render --fit --no-fit", 2, "qf render: --fit excludes --no-fit"},
    {"UnknownOption", "qf", "render --no-such-option", 2, "qf render: unknown option --no-such-option"},
    // The first unknown word as typed, with what the user likely meant.
    {"WidthAndHeight", "qf", "render --width 320 --height 240", 2,
     "qf render: unknown option --width: the picture's size is --size WxH"},
    {"OptionMisspelt", "qf", "render --spinn=0,2,0", 2,
     "qf render: unknown option --spinn; did you mean --spin?"},
    {"ViewerOptionMisspelt", "quillfen", "--palete cga16", 2,
     "quillfen: unknown option --palete; did you mean --palette?"},
    {"SceneTwice", "qf", "render data/render/overlap.qfa --scene data/render/overlap.qfa", 2,
     "qf render: give the scene either as SCENE or with --scene, not both"},
    {"EmptyPngPath", "qf", "render --png ''", 2, "qf render: --png: the path is empty"},
    {"EmptySurfacePath", "qf", "render --surface ''", 2, "qf render: --surface: the path is empty"},
    {"SurfaceInMissingFolder", "qf", "render --scene data/render/overlap.qfa --surface /nonexistent/x.pgm", 2,
     "qf render: /nonexistent/x.pgm: cannot write the surface: the folder /nonexistent does not exist"},
    {"PngInMissingFolder", "qf", "render --scene data/render/overlap.qfa --png /nonexistent/x.png", 2,
     "qf render: /nonexistent/x.png: cannot write the PNG: the folder /nonexistent does not exist"},
    {"PngOverItsScene", "qf", "render --scene data/render/overlap.qfa --png data/render/overlap.qfa", 2,
     "qf render: data/render/overlap.qfa: the PNG would replace the scene file, an input of this run; "
     "nothing is "
     "written"},
    // The texel files a scene names are inputs too: the file stays as it is.
    {"PngOverATexelFile", "qf", "render --scene data/render/overlap.qfa --png data/render/ramp.raw", 2,
     "qf render: data/render/ramp.raw: the PNG would replace a texel file of the scene, an input of this "
     "run; "
     "nothing is written"},
    {"GifOverATexelFile", "qf", "render data/render/overlap.qfa --gif data/render/ramp.raw --frames 2", 2,
     "qf render: data/render/ramp.raw: the GIF would replace a texel file of the scene, an input of this "
     "run; "
     "nothing is written"},
    {"SurfaceOnADevice", "qf", "render --scene data/render/overlap.qfa --surface /dev/null", 2,
     "qf render: /dev/null: cannot write the surface: ..."},
    {"SceneOverItsLimit", "qf", "render --max-scene-size 1 data/render/overlap.qfa --bounds", 2,
     "qf render: data/render/overlap.qfa: cannot read the scene file: is 600 bytes, more than the limit of 1 "
     "byte (--max-scene-size)"},
    {"SceneADevice", "qf", "render /dev/null --bounds", 2,
     "qf render: /dev/null: cannot read the scene file: is a character device, not a regular file"},
    {"SceneAFolder", "qf", "render data/render --bounds", 2,
     "qf render: data/render: cannot read the scene file: is a folder, not a regular file"},
    {"HelpOfACommand", "qf", "help render", 0, ""},
    {"HelpOfNoCommand", "qf", "help nope", 2,
     "qf help: 'nope' is not a qf command; the commands are bench, check, dump, export-web, import, palette, "
     "render, texture or thumbnail"},
    {"ViewerHelp", "quillfen", "--help", 0, ""},
    {"ViewerVersion", "quillfen", "--version", 0, ""},
    {"ViewerBindings", "quillfen", "--list-bindings", 0, ""},
    {"ScaleZero", "quillfen", "--scale 0", 2, "quillfen: --scale: 0 is out of range: it must be 1 to 16"},
    {"ScaleNotANumber", "quillfen", "--scale x", 2, "quillfen: --scale: \"x\" is not a number"},
    {"SpinEmptyValue", "quillfen", "--spin 1,,1", 2,
     "quillfen: --spin: \"1,,1\" is not three whole degrees AX,AY,AZ in -359..359"},
    {"ColourTooShort", "quillfen", "--background-color '#12345'", 2,
     "quillfen: --background-color: \"#12345\" is not #rrggbb or a colour's name"},
    {"ThreadsNegative", "quillfen", "--threads -1", 2, "quillfen: --threads: \"-1\" is not a whole number"},
    {"TextureSizeNotANumber", "quillfen", "--max-texture-size x", 2,
     "quillfen: --max-texture-size: \"x\" is not a whole number"},
    {"BudgetUnknownUnit", "quillfen", "--texel-budget 12XB", 2,
     "quillfen: --texel-budget: \"12XB\": unknown unit (B, KiB, MiB, GiB or TiB)"},
    {"BenchSecondsNotANumber", "qf", "bench --seconds nan", 2,
     "qf bench: --seconds: \"nan\" is not a number"},
    {"BenchSecondsPastAnHour", "qf", "bench --seconds 4000", 2,
     "qf bench: --seconds: 4000 is out of range: it must be 0 to 3600"},
    {"RenderThreadsTooMany", "qf", "render --threads 65", 2,
     "qf render: --threads: 65 is out of the range 0 to 64"},
    {"TwoScenes", "quillfen", "a.qfa b.qfa", 2, "quillfen: unexpected argument b.qfa"},
    {"ViewerMissingScene", "quillfen", "data/render/none.qfa", 2,
     "quillfen: data/render/none.qfa: No such file or directory"},
    {"ViewerSceneAFolder", "quillfen", "data/render", 2,
     "quillfen: data/render: is a folder, not a regular file"},
    {"ViewerNoDisplay", "quillfen", "data/render/overlap.qfa", 1,
     "quillfen: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); `qf render --png OUT.png` renders "
     "the "
     "scene without a window"},
};

// The prefix is empty, so a row runs as ExitStatus.StatusAndMessage/QfNoCommand, for example, and
// can be picked by that name in a filter. Without the lambda the rows would be numbered, and
// adding one would rename those after it.
INSTANTIATE_TEST_SUITE_P(, ExitStatus, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A display that is named but cannot be opened is named in the message.
TEST(ExitStatusDisplay, ADisplayThatCannotBeOpenedIsNamed) {
  // WAYLAND_DISPLAY is removed so that the viewer has only the X display named here to try.
  const QfRun run = RunShell(std::string("env -u WAYLAND_DISPLAY DISPLAY=:54321 '") + QUILLFEN_BINARY + "'");
  EXPECT_EQ(run.status, 1);
  // rfind from position 0 finds the text only at the very start, so this tests a prefix; the
  // reason after the colon is not compared.
  EXPECT_EQ(run.err.rfind("quillfen: cannot open display \":54321\": ", 0), 0u) << run.err;
}

}  // namespace

namespace {

// What went to standard output must arrive: a full disk or a closed pipe is
// a message and exit 2, not a silent success (and no death by SIGPIPE).
TEST(ExitStatusOutput, AFullDiskOrAClosedPipeIsAnError) {
  // The process id keeps test processes that run at the same time from sharing the stderr file.
  const std::string base =
      std::filesystem::temp_directory_path() / ("exit_output_" + std::to_string(getpid()));
  // Runs qf with its output sent where `then` says, a file or a pipe, and returns qf's own status
  // with its stderr.
  const auto run = [&](const std::string& arguments, const std::string& then) {
    // The redirection of stderr comes before `then`, so in a pipeline it belongs to qf and not to
    // head.
    const std::string command =
        std::string("'") + QF_BINARY + "' " + arguments + " 2> '" + base + ".err' " + then;
    // PIPESTATUS[0] is the status of qf, where $? would give that of head. It exists in bash but
    // not in every sh, hence the inner bash. The backslash keeps the outer shell, which
    // std::system starts, from expanding the dollar sign too early.
    const int status = std::system(("bash -c \"" + command + "; exit \\${PIPESTATUS[0]}\"").c_str());
    std::ifstream in(base + ".err");
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(base + ".err");
    // Gives -1 when the shell itself did not exit normally. Had SIGPIPE killed qf, bash would
    // report 128 + 13 = 141, which is not the 2 expected below.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, err);
  };
  // On Linux every write to /dev/full fails with "No space left on device", so no disk has to be
  // filled.
  EXPECT_EQ(run("dump " QF_ASSETS "/circumvent.qfa", "> /dev/full"),
            std::make_pair(2, std::string("qf dump: standard output: No space left on device\n")));
  // head leaves after four bytes and closes its end of the pipe, so a later write by qf fails with
  // "Broken pipe".
  EXPECT_EQ(run("render --turns 0 --surface -", "| head -c 4 > /dev/null"),
            std::make_pair(2, std::string("qf render: -: cannot write the surface: Broken pipe\n")));
}

// Help, versions and listings that cannot be written are no success.
TEST(StandardOutput, AFullDiskIsNoSuccess) {
  const std::string qf = QF_BINARY;
  const std::string viewer = QUILLFEN_BINARY;
  // Each command lacks its opening quote, which the call below puts in front: qf + "' --help"
  // becomes '/path/qf' --help.
  for (const std::string& command :
       {qf + "' --help", qf + "' render --help", qf + "' --version", viewer + "' --help",
        viewer + "' --version", viewer + "' --list-bindings"}) {
    const int status = std::system(("'" + command + " > /dev/full 2> /dev/null").c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so this must hold before the status is
    // read.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 2) << command;
  }
}

}  // namespace

// qf --data-dir names the folder the demo is read from: the one beside the
// program, or $QUILLFEN_DATA_DIR when that holds the demo.
TEST(DataDir, NamesTheFolderTheDemoIsReadFrom) {
  // Three runs: the folder found by default, a folder named by the variable that holds the demo,
  // and one that does not.
  const QfRun found = RunQf("--data-dir");
  ASSERT_EQ(found.status, 0) << found.err;
  // Empty output would make size() - 1 below wrap around. The ASSERTs also stand before the
  // temporary folder is made, so stopping at one leaves nothing behind.
  ASSERT_FALSE(found.out.empty());
  // Drops the newline that ends the output, which would otherwise become part of the path.
  const std::string folder = found.out.substr(0, found.out.size() - 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/circumvent.qfa")) << folder;

  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("qf_data_" + std::to_string(getpid()));
  std::filesystem::create_directories(copy);
  // The scene alone is copied: that is enough for the folder to count as holding the demo.
  std::filesystem::copy_file(folder + "/circumvent.qfa", copy / "circumvent.qfa");
  const QfRun named = RunShell("QUILLFEN_DATA_DIR='" + copy.string() + "' '" + QF_BINARY + "' --data-dir");
  // The temporary folder may be reached through a symbolic link, so the path is resolved before it
  // is compared with what qf prints.
  EXPECT_EQ(named.out, std::filesystem::canonical(copy).string() + "\n");
  const QfRun elsewhere =
      RunShell(std::string("QUILLFEN_DATA_DIR=/nonexistent '") + QF_BINARY + "' --data-dir");
  // A folder without the demo is passed over, and the answer is the same as in the first run.
  EXPECT_EQ(elsewhere.out, found.out);
  std::filesystem::remove_all(copy);
}
