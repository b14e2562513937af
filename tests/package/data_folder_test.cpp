// SPDX-License-Identifier: MIT
// Where the programs find their data: $QUILLFEN_DATA_DIR when it holds what
// is looked for, else the data folder relative to the program, from its own
// folder or one or two above (here a test two folders down the build tree
// finds the build tree's copy of the installed layout). An installed program
// finding its installed folder is tested on an install (install_test.sh);
// one with no data folder beside it, here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/demo_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kBuildData = fs::path(QF_BUILD_DATA_DIR).lexically_normal().string();

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLFEN_DATA_DIR");
    own_ = fs::temp_directory_path() / ("qf-data-" + std::to_string(getpid()));
    fs::create_directories(own_);
  }
  void TearDown() override {
    unsetenv("QUILLFEN_DATA_DIR");
    fs::remove_all(own_);
  }
  void Holds(const char* name) { std::ofstream(own_ / name) << "\n"; }
  fs::path own_;
};

TEST_F(DataFolder, BuildTreeCopyFromTheProgramsFolders) {
  EXPECT_EQ(DemoFolder(), kBuildData);
  EXPECT_EQ(DemoFile("circumvent.qfa"), kBuildData + "/circumvent.qfa");
  EXPECT_EQ(PageFolder(), kBuildData);
  EXPECT_STREQ(DataFolderFromProgram(), QF_DATA_FROM_PROGRAM);
}

// The folder named by the environment is taken for what it holds: the demo
// and the page are looked for apart.
TEST_F(DataFolder, EnvironmentFirstForWhatItHolds) {
  setenv("QUILLFEN_DATA_DIR", own_.c_str(), 1);
  EXPECT_EQ(DemoFolder(), kBuildData);
  EXPECT_EQ(PageFolder(), kBuildData);
  Holds("circumvent.qfa");
  EXPECT_EQ(DemoFolder(), own_.string());
  EXPECT_EQ(PageFolder(), kBuildData);
  Holds("index.html");
  EXPECT_EQ(PageFolder(), own_.string());
  // A folder named circumvent.qfa is no demo.
  setenv("QUILLFEN_DATA_DIR", (own_ / "sub").c_str(), 1);
  fs::create_directories(own_ / "sub" / "circumvent.qfa");
  EXPECT_EQ(DemoFolder(), kBuildData);
}

// A qf away from any data folder says where it looked for the page, and
// fails as for an unreadable file.
TEST_F(DataFolder, ExportWithoutAPageSaysWhereItLooked) {
  fs::create_directories(own_ / "bin");
  fs::copy_file(QF_BINARY, own_ / "bin" / "qf");
  fs::permissions(own_ / "bin" / "qf", fs::perms::owner_all);
  const std::string command = "'" + (own_ / "bin" / "qf").string() +
                              "' export-web " QF_ASSETS "/circumvent.qfa -o '" + (own_ / "out").string() +
                              "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(said, std::string("qf export-web: cannot find the page: it is neither in ") +
                      QF_DATA_FROM_PROGRAM +
                      " from qf's folder nor in $QUILLFEN_DATA_DIR; --site names its folder\n");
  EXPECT_FALSE(fs::exists(own_ / "out"));
}

}  // namespace
