// SPDX-License-Identifier: MIT
// Inputs are read only as regular files, within their limit, and a name
// that is anything else is refused at once with what it is.
#include "io/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture that gives each test a ten-byte file, a FIFO and a link in a folder named after the
// process id, so test processes running side by side do not meet. Tests within one process reuse
// the name, so TearDown has to empty it before the next SetUp, whose create_symlink throws when
// the link exists.
class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_input_" + std::to_string(getpid()));
    fs::create_directories(folder_);
    std::ofstream(folder_ / "ten.bin", std::ios::binary) << "0123456789";
    mkfifo((folder_ / "fifo").c_str(), 0600);
    // The target is relative to the folder that holds the link, so it resolves wherever the
    // temporary folder lies.
    fs::create_symlink("ten.bin", folder_ / "link");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

struct Refusal {
  const char* name;  // under the test's folder, or absolute
  int64_t limit;
  io::InputFile::Status status;
  const char* error;
};

TEST_F(InputFileTest, RefusesWhatIsNoRegularFileWithinItsLimit) {
  const Refusal cases[] = {
      {"missing", io::kNoLimit, io::InputFile::kSystem, "No such file or directory"},
      {"", io::kNoLimit, io::InputFile::kSystem, "No such file or directory"},
      {".", io::kNoLimit, io::InputFile::kNotRegular, "is a folder, not a regular file"},
      {"fifo", io::kNoLimit, io::InputFile::kNotRegular, "is a FIFO, not a regular file"},
      {"/dev/zero", io::kNoLimit, io::InputFile::kNotRegular, "is a character device, not a regular file"},
      {"ten.bin", 9, io::InputFile::kTooLarge, "is 10 bytes, more than the limit of 9 bytes"},
  };
  for (const Refusal& c : cases) {
    // The empty name has to reach Open as it is: Path("") would name the test's folder and be
    // refused for being a folder instead.
    const std::string name = c.name[0] == '/' || c.name[0] == '\0' ? c.name : Path(c.name);
    const auto start = std::chrono::steady_clock::now();
    io::InputFile file;
    EXPECT_FALSE(file.Open(name.c_str(), c.limit)) << c.name;
    EXPECT_EQ(file.GetStatus(), c.status) << c.name;
    EXPECT_EQ(file.Error(), c.error) << c.name;
    EXPECT_FALSE(file.IsOpen());
    // A FIFO without a writer is refused, not waited on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
}

TEST_F(InputFileTest, ReadsARegularFileAndALinkToOne) {
  for (const char* name : {"ten.bin", "link"}) {
    std::vector<unsigned char> bytes;
    std::string error;
    // The limit is inclusive: ten bytes pass a limit of 10, while the refusal cases show them
    // failing a limit of 9.
    ASSERT_TRUE(io::ReadWholeFile(Path(name).c_str(), 10, &bytes, &error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
  }
  io::InputFile a, b;
  ASSERT_TRUE(a.Open(Path("ten.bin").c_str()));
  ASSERT_TRUE(b.Open(Path("link").c_str()));
  EXPECT_EQ(a.Size(), 10);
  // Device and inode together identify a file, so equal pairs show that Open followed the link to
  // its target.
  EXPECT_EQ(a.Inode(), b.Inode());
  EXPECT_EQ(a.Device(), b.Device());
}

// A file that grows past its limit after it was opened reads no further.
TEST_F(InputFileTest, NeverReadsPastTheLimit) {
  io::InputFile file;
  ASSERT_TRUE(file.Open(Path("ten.bin").c_str(), 12));
  // Open accepted 10 bytes under the limit of 12. Six more make 16, so ReadAll stops after
  // "0123456789ab", reports failure and still leaves those 12 bytes in the vector.
  std::ofstream(Path("ten.bin"), std::ios::app | std::ios::binary) << "abcdef";
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(file.ReadAll(&bytes));
  EXPECT_TRUE(file.Grew());
  EXPECT_EQ(bytes.size(), 12u);
  EXPECT_EQ(file.Error(), "grew past the limit of 12 bytes while it was read");
}

TEST(SizeText, SaysSizesAsPeopleDo) {
  EXPECT_EQ(io::SizeText(1), "1 byte");
  EXPECT_EQ(io::SizeText(1023), "1023 bytes");
  EXPECT_EQ(io::SizeText(1024), "1 KiB");
  EXPECT_EQ(io::SizeText(1536), "1.5 KiB");
  EXPECT_EQ(io::SizeText(int64_t{256} << 20), "256 MiB");
  // 3 * 2^29 is 1.5 * 2^30, so the fraction shows, while whole multiples print without one.
  EXPECT_EQ(io::SizeText(int64_t{3} << 29), "1.5 GiB");
}

}  // namespace
