// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

// A test with a folder of its own, made empty before each test and removed
// after it; the name's prefix tells whose leftovers a crashed run leaves.
class TempFolderTest : public testing::Test {
 protected:
  explicit TempFolderTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // How many files the folder holds: a writer that failed leaves none behind.
  size_t Entries() const {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
  }

  std::string prefix_;
  std::filesystem::path folder_;
};
