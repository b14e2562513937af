// SPDX-License-Identifier: MIT
// qf bench: the lines it prints and its exit statuses. The figures
// themselves vary from run to run; their form, the counts and the shares'
// sum do not.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_qf.h"

namespace {

// Splits captured output for checks by position. getline drops each newline, so the one that ends
// the output adds no empty entry ("a\nb\n" gives two lines), while a blank line in the middle
// still counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compared by position with the report's rows, so the order here is the order printed. A name must
// fit the 20-character column: "screen clip, extents" fills it exactly.
const char* const kStages[] = {
    "turn",       "erase",        "transform", "near clip, project", "screen clip, extents",
    "depth sort", "overlap pass", "draw"};

// Checks the report of a run of turns turns, the header's counts given by
// counts, and that the stages' shares add up to 100 %.
void ExpectReport(const QfRun& run, const std::string& scene, const std::string& counts, int turns) {
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Five header lines and eight stages make 13. This stops the helper because the lines are
  // indexed without a further check.
  ASSERT_EQ(lines.size(), 5u + std::size(kStages)) << run.out;
  EXPECT_EQ(lines[0], "scene " + scene);
  EXPECT_EQ(lines[1], counts);
  // Digits are needed on both sides of the point, so "nan", "inf" and a negative time fail the
  // match.
  const std::string number = "[0-9]+\\.[0-9]+";
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("first turn " + number + " ms"))) << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(std::to_string(turns) + " turns in " + number + " s: " +
                                                    number + " turns per second, " + number + " ms a turn")))
      << lines[3];
  EXPECT_EQ(lines[4], "stage                  share  ms a turn");
  double shares = 0;
  for (size_t i = 0; i < std::size(kStages); ++i) {
    const std::string& line = lines[5 + i];
    std::smatch m;
    // The match covers the whole line: group 1 is the name column with its padding, group 2 the
    // share.
    ASSERT_TRUE(std::regex_match(line, m, std::regex("(.{20}) +(" + number + ") % +" + number))) << line;
    // "turn" becomes "turn" and 16 blanks, as the column prints it.
    EXPECT_EQ(m[1].str(), (kStages[i] + std::string(20, ' ')).substr(0, 20));
    shares += std::stod(m[2].str());
  }
  // The shares are summed as printed, after rounding: eight figures rounded to one decimal can be
  // off by 0.4 together.
  EXPECT_NEAR(shares, 100.0, 0.6);
}

TEST(BenchCommand, TimesTheDemoByDefault) {
  const QfRun run = RunQf("bench --turns 5");
  ASSERT_EQ(run.status, 0) << run.err;
  // The demo's folder depends on the build, so the path is cut out of the first line, after the
  // six characters of "scene ". Its ending, 15 characters long, is what can be checked.
  const std::string scene = run.out.substr(6, run.out.find('\n') - 6);
  EXPECT_TRUE(scene.size() > 15 && scene.substr(scene.size() - 15) == "/circumvent.qfa") << scene;
  // Threads by default where they pay: the demo's frames are too small.
  ExpectReport(run, scene, "triangles 28, lattices turning 1, surface 480 x 360, threads 1", 5);
  EXPECT_EQ(run.err, "");
}

// A scene without "Tazu" turns every lattice; a thread count is reported as
// set.
TEST(BenchCommand, TurnsEveryLatticeOfAUsersScene) {
  const QfRun run = RunQf("bench data/render/overlap.qfa --turns 3 --threads 3");
  ExpectReport(run, "data/render/overlap.qfa",
               "triangles 3, lattices turning 1, surface 480 x 360, threads 3", 3);
  EXPECT_EQ(run.err, "");
}

TEST(BenchCommand, UnreadableSceneOrBadArgumentsExitTwo) {
  const QfRun missing = RunQf("bench data/render/none.qfa");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "qf bench: data/render/none.qfa: cannot read the scene file: No such file or directory\n");

  const QfRun folder = RunQf("bench data/render");
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.err,
            "qf bench: data/render: cannot read the scene file: is a folder, not a regular file\n");

  for (const char* arguments : {"bench --turns 0", "bench --turns x", "bench --threads -1",
                                "bench --seconds -1", "bench --no-such-option", "bench a.qfa b.qfa"}) {
    const QfRun run = RunQf(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_NE(run.err, "") << arguments;
  }
  const QfRun help = RunQf("bench --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--turns"), std::string::npos);
}

}  // namespace
