// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace io {

// The largest size InputFile::Open accepts when no limit is given.
inline constexpr int64_t kNoLimit = -1;
// The name that stands for standard input.
inline constexpr const char* kStandardInput = "-";

// An input, read only as a regular file. The name is opened non-blocking, so
// that a FIFO without a writer or a device cannot hold the program up; what
// it is, is checked on the opened descriptor, so that nothing can be swapped
// in between; only then is it read, blocking. Its size is known before the
// first byte is read, and no more than the limit is ever read.
class InputFile {
 public:
  // Why Open failed.
  enum Status { kOpen, kSystem, kNotRegular, kTooLarge };

  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens name when it is a regular file of at most limit bytes (kNoLimit:
  // any size); "-" is standard input, whatever it is but a folder, read
  // within the limit. False with Error() telling why: the system's text for an
  // errno, what the name is when it is no regular file ("is a folder",
  // "is a FIFO, not a regular file"), or the size and the limit.
  bool Open(const char* name, int64_t limit = kNoLimit);
  void Close();

  // Reads at most size bytes at the current position; the count read (0 at
  // the end of the file), or -1 with Error() set. Never reads past the
  // limit: a file that grew past it while open reads as ending there, and
  // Grew() says so.
  int64_t Read(void* buffer, int64_t size);
  // Reads up to the end of the file, or the limit.
  bool ReadAll(std::vector<unsigned char>* bytes);
  // Goes back to the first byte, so that the file opened once can be read
  // again; false with Error() set when the system refuses.
  bool Rewind();

  bool IsOpen() const { return fd_ >= 0; }
  Status GetStatus() const { return status_; }
  const std::string& Error() const { return error_; }
  int64_t Size() const { return size_; }  // at opening
  bool Grew() const { return grew_; }
  // The file's identity (device and inode), to tell whether two names are
  // one file.
  uint64_t Device() const { return device_; }
  uint64_t Inode() const { return inode_; }

 private:
  bool OpenStandardInput(int64_t limit);

  int fd_ = -1;
  Status status_ = kOpen;
  std::string error_;
  int64_t size_ = 0;
  int64_t limit_ = kNoLimit;
  int64_t read_ = 0;
  bool grew_ = false;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

// Reads the whole regular file name, of at most limit bytes. False with the
// reason in *error.
bool ReadWholeFile(const char* name, int64_t limit, std::vector<unsigned char>* bytes, std::string* error);

// A size for a person: "300 bytes", "12 KiB", "256 MiB", "1.5 GiB".
std::string SizeText(int64_t bytes);

// What a file of the given st_mode is, for a message: "a folder", "a FIFO",
// "a character device", "a block device", "a socket", "a symbolic link",
// "a regular file".
const char* FileKind(unsigned mode);

}  // namespace io
