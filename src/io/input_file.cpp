// SPDX-License-Identifier: MIT
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/interrupt.h"

namespace io {

// Turns a name into bytes held in memory, refusing what a run should not read. Open settles every
// refusal on the descriptor before any byte is read, and records the limit that Read then enforces
// on each call. ReadAll loops over Read, and ReadWholeFile wraps the two around a temporary
// object. Failures travel as a false or negative result, with the reason left in error_ as a
// phrase that can follow the file's name.
const char* FileKind(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFDIR:
      return "a folder";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "a regular file";
  }
}

// Divides by 1024 until the value falls below 1024: 1610612736 bytes pass through 1572864 KiB and
// 1536 MiB to end as "1.5 GiB". The decimal is dropped for whole values and from 100 up.
std::string SizeText(int64_t bytes) {
  constexpr int64_t kKiB = 1024;
  if (bytes < kKiB) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / kKiB;
  int unit = 0;
  while (value >= 1024.0 && unit < 5) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  const bool whole = value == static_cast<double>(static_cast<int64_t>(value)) || value >= 100.0;
  static_cast<void>(std::snprintf(text, sizeof text, whole ? "%.0f %s" : "%.1f %s", value, kUnits[unit]));
  return text;
}

InputFile::~InputFile() {
  Close();
}

// Safe to repeat, since fd_ goes back to -1. Status, error and size stay readable afterwards.
void InputFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Reuses the object: the previous descriptor is closed and the counters restart. fd_ is assigned
// only after every check has passed, so each failing path closes the local descriptor itself and
// IsOpen() stays false.
bool InputFile::Open(const char* name, int64_t limit) {
  Close();
  status_ = kOpen;
  error_.clear();
  size_ = 0;
  read_ = 0;
  grew_ = false;
  limit_ = limit;
  if (name == nullptr || name[0] == '\0') {
    status_ = kSystem;
    error_ = std::strerror(ENOENT);
    return false;
  }
  if (std::strcmp(name, kStandardInput) == 0) return OpenStandardInput(limit);
  int fd = -1;
  // A signal that interrupts the open is retried, unless it asked the program to quit.
  do {
    fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR && !InterruptRequested());
  if (fd < 0) {
    status_ = kSystem;
    error_ = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    status_ = kSystem;
    error_ = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    status_ = kNotRegular;
    error_ = std::string("is ") + FileKind(info.st_mode) + ", not a regular file";
    ::close(fd);
    return false;
  }
  if (limit >= 0 && info.st_size > limit) {
    status_ = kTooLarge;
    error_ = "is " + SizeText(info.st_size) + ", more than the limit of " + SizeText(limit);
    ::close(fd);
    return false;
  }
  // A regular file never blocks a read; reads go back to the plain kind.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) static_cast<void>(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK));
  fd_ = fd;
  size_ = info.st_size;
  device_ = static_cast<uint64_t>(info.st_dev);
  inode_ = static_cast<uint64_t>(info.st_ino);
  return true;
}

// Standard input, which the user names on purpose: a pipe or a terminal is
// read as it comes, within the limit, and only a folder is refused.
bool InputFile::OpenStandardInput(int64_t limit) {
  // A duplicate, so that Close leaves descriptor 0 open. Both share one file position.
  const int fd = ::dup(STDIN_FILENO);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    status_ = kSystem;
    error_ = std::strerror(errno);
    // The error text is taken before this, because close may change errno.
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    status_ = kNotRegular;
    error_ = "is a folder, not a file";
    ::close(fd);
    return false;
  }
  if (S_ISREG(info.st_mode) && limit >= 0 && info.st_size > limit) {
    status_ = kTooLarge;
    error_ = "is " + SizeText(info.st_size) + ", more than the limit of " + SizeText(limit);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // A pipe or terminal has no length to report, so it counts as 0 and only Read holds it to the
  // limit.
  size_ = S_ISREG(info.st_mode) ? info.st_size : 0;
  device_ = static_cast<uint64_t>(info.st_dev);
  inode_ = static_cast<uint64_t>(info.st_ino);
  return true;
}

int64_t InputFile::Read(void* buffer, int64_t size) {
  if (fd_ < 0) return -1;
  // With a limit of 100 and 90 bytes read, a request for 64 is cut to 10; the next one is cut to 0
  // and goes to the probe.
  if (limit_ >= 0 && read_ + size > limit_) {
    size = limit_ - read_;
    if (size <= 0) {
      // One byte more than the limit allows tells a file that grew.
      char probe = 0;
      const ssize_t more = ::read(fd_, &probe, 1);
      if (more > 0) grew_ = true;
      return 0;
    }
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(size));
    if (got >= 0) {
      read_ += got;
      return got;
    }
    if (errno == EINTR && !InterruptRequested()) continue;
    error_ = std::strerror(errno);
    status_ = kSystem;
    return -1;
  }
}

// Fails on input that cannot seek, such as a pipe. On success the whole limit is available again.
bool InputFile::Rewind() {
  if (fd_ < 0) return false;
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = std::strerror(errno);
    status_ = kSystem;
    return false;
  }
  read_ = 0;
  grew_ = false;
  return true;
}

bool InputFile::ReadAll(std::vector<unsigned char>* bytes) {
  bytes->clear();
  // The size at opening is a good first guess; the file may have changed.
  bytes->reserve(static_cast<size_t>(size_));
  constexpr int64_t kChunk = 1 << 16;
  for (;;) {
    if (InterruptRequested()) {
      error_ = "interrupted";
      return false;
    }
    const size_t at = bytes->size();
    // Makes room for a full chunk, then trims to what arrived: 100000 bytes come as, say, 65536,
    // 34464 and a final 0.
    bytes->resize(at + kChunk);
    const int64_t got = Read(bytes->data() + at, kChunk);
    if (got < 0) {
      bytes->resize(at);
      return false;
    }
    bytes->resize(at + static_cast<size_t>(got));
    if (got == 0) break;
  }
  // Read returns 0 both at the end and at the limit, so only this flag tells a complete file from
  // a cut one. A pipe longer than the limit also ends here.
  if (grew_) {
    error_ = "grew past the limit of " + SizeText(limit_) + " while it was read";
    status_ = kTooLarge;
    return false;
  }
  return true;
}

bool ReadWholeFile(const char* name, int64_t limit, std::vector<unsigned char>* bytes, std::string* error) {
  InputFile file;
  if (!file.Open(name, limit) || !file.ReadAll(bytes)) {
    *error = file.Error();
    return false;
  }
  return true;
}

}  // namespace io
