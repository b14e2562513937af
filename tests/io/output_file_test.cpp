// SPDX-License-Identifier: MIT
// Outputs never destroy: a target is either what it was or complete, a
// failure leaves no temporary file, and an output that names an input or
// another output of the run is refused.
#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file, so a check
// against text also proves that the file exists.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture with one regular file and a link to it, two names in all. That count is the baseline for
// Entries: a failed or replacing write has to end at 2 again, and a third name is either a new
// file or a temporary one.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_output_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "old.txt") << "old contents";
    // Mode 0640 differs from the 0644 a new file gets under a umask of 022, so a replacement that
    // takes default permissions instead of the old file's is noticed.
    fs::permissions(folder_ / "old.txt",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("old.txt", folder_ / "link");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  // Every name in the folder: a failure must leave no temporary file.
  size_t Entries() const {
    // The iterator leaves out "." and "..", and counts the link as a name of its own.
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  fs::path folder_;
};

TEST_F(OutputFileTest, WritesANewFileWithTheUsualPermissions) {
  // The umask belongs to the whole process and varies between environments. Fixing it at 022 makes
  // the expected mode 0666 less 022, which is 0644; the old mask is put back after the write.
  const mode_t mask = umask(022);
  std::string error;
  ASSERT_TRUE(io::WriteFile(Path("new.txt"), "fresh", 5, &error)) << error;
  umask(mask);
  EXPECT_EQ(Contents(folder_ / "new.txt"), "fresh");
  EXPECT_EQ(fs::status(folder_ / "new.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Entries(), 3u);
}

// A name as long as a folder takes still has a temporary name beside it.
TEST_F(OutputFileTest, WritesAFileOfTheLongestName) {
  // 255 bytes is the usual longest file name on Linux. A temporary name made by adding a suffix to
  // the target's would have no room at 255, and at 230 only room for 25 more bytes.
  for (const size_t length : {size_t{230}, size_t{255}}) {
    const std::string name(length, 'n');
    std::string error;
    ASSERT_TRUE(io::WriteFile((folder_ / name).string(), "long", 4, &error)) << length << ": " << error;
    EXPECT_EQ(Contents(folder_ / name), "long");
    fs::remove(folder_ / name);
  }
  EXPECT_EQ(Entries(), 2u);
}

// The link stays a link; the file it names is replaced and keeps its mode.
TEST_F(OutputFileTest, ReplacesTheFileALinkNamesAndKeepsItsMode) {
  std::string error;
  ASSERT_TRUE(io::WriteFile(Path("link"), "new", 3, &error)) << error;
  // Renaming the temporary file onto the link's own name would turn the link into a regular file
  // and leave old.txt with its old text, so both are checked.
  EXPECT_TRUE(fs::is_symlink(folder_ / "link"));
  EXPECT_EQ(Contents(folder_ / "old.txt"), "new");
  EXPECT_EQ(fs::status(folder_ / "old.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), 2u);
}

TEST_F(OutputFileTest, AbandonedOrUncommittedOutputLeavesTheTargetAlone) {
  {
    // Nothing commits this output. Leaving the block runs the destructor, which has to remove the
    // temporary file without touching old.txt.
    io::OutputFile file;
    ASSERT_TRUE(file.Open(Path("old.txt")));
    ASSERT_TRUE(file.Write("half", 4));
    EXPECT_EQ(Entries(), 3u);  // the temporary file beside the target
  }
  EXPECT_EQ(Contents(folder_ / "old.txt"), "old contents");
  EXPECT_EQ(Entries(), 2u);
}

struct BadTarget {
  const char* path;
  const char* error;
};

TEST_F(OutputFileTest, RefusesTargetsThatAreNoRegularFile) {
  fs::create_symlink("nowhere", folder_ / "dangling");
  // The cases hold bare character pointers, so the strings they point into are kept in named
  // variables that outlive the loop.
  const std::string dangling = Path("dangling");
  const std::string missing = Path("no/such/folder.png");
  const std::string missingFolder = "the folder " + Path("no/such") + " does not exist";
  const BadTarget cases[] = {
      {"", "an empty name names no file"},
      {"/dev/null", "is a character device, not a regular file; give - for standard output"},
      {"/tmp", "is a folder, not a regular file"},
      {dangling.c_str(), "is a symbolic link to a file that does not exist"},
      {missing.c_str(), missingFolder.c_str()},
  };
  for (const BadTarget& c : cases) {
    io::OutputFile file;
    EXPECT_FALSE(file.Open(c.path)) << c.path;
    EXPECT_EQ(file.Error(), c.error) << c.path;
  }
  EXPECT_TRUE(fs::exists("/dev/null"));
}

// A write that fails midway (here the file-size limit, as a full disk would)
// removes the partial file and keeps the old one.
TEST_F(OutputFileTest, WriteThatFailsMidwayKeepsTheOldFile) {
  const std::string target = Path("old.txt");
  // The size limit applies to a whole process, and a lowered hard limit cannot be raised again
  // without privilege, so a child process takes it on and the later tests are not affected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns
    // EFBIG and the error path runs.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 100000 bytes are well over the limit of 4096, so the write can begin but cannot finish.
    const std::string big(100000, 'x');
    std::string error;
    const bool wrote = io::WriteFile(target, big.data(), big.size(), &error);
    // _exit skips destructors and exit handlers, so the child does not run the fixture's clean-up
    // on the folder it shares with the parent. Status 0 means that the write failed with the
    // expected text.
    _exit(!wrote && error == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status to read, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with EFBIG";
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_EQ(Entries(), 2u);
}

// The files are added in list order and labelled by their position, so the expected text depends
// on that order. An empty clash means that the run may go ahead.
struct ClashCase {
  const char* name;
  std::vector<std::pair<std::string, bool>> files;  // path, output
  std::string clash;
};

TEST_F(OutputFileTest, OutputsThatNameAnInputOrEachOtherClash) {
  // A hard link is a second name for the same inode, which comparing paths would miss even after
  // links are resolved.
  fs::create_hard_link(folder_ / "old.txt", folder_ / "hard");
  const std::string old = Path("old.txt"), link = Path("link"), hard = Path("hard");
  // Neither spelling exists yet, so there is no inode to compare; "a.png" and "./a.png" have to be
  // matched through their folder and name.
  const std::string a = Path("a.png"), dotted = (folder_ / "." / "a.png").string();
  const ClashCase cases[] = {
      {"distinct", {{old, false}, {a, true}}, ""},
      {"same path",
       {{old, false}, {old, true}},
       old + ": output 1 would replace input 0, an input of this run; nothing is written"},
      {"through a link",
       {{old, false}, {link, true}},
       link + ": output 1 would replace input 0, an input of this run; nothing is written"},
      {"hard link",
       {{old, false}, {hard, true}},
       hard + ": output 1 would replace input 0, an input of this run; nothing is written"},
      {"two new outputs",
       {{a, true}, {dotted, true}},
       dotted + ": output 1 and output 0 would be the same file"},
      {"both standard output", {{"-", true}, {"-", true}}, "-: output 1 and output 0 would be the same file"},
      {"empty", {{"", true}}, "\"\": an empty name names no file (output 0)"},
  };
  for (const ClashCase& c : cases) {
    // Each case starts with an empty run, since files added for one case would clash with those of
    // the next.
    io::RunFiles run;
    for (size_t i = 0; i < c.files.size(); ++i) {
      const auto& [path, output] = c.files[i];
      const std::string what = (output ? "output " : "input ") + std::to_string(i);
      if (output) {
        run.AddOutput(path, what);
      } else {
        run.AddInput(path, what);
      }
    }
    EXPECT_EQ(run.Clash(), c.clash) << c.name;
  }
}

}  // namespace
