// SPDX-License-Identifier: MIT
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/input_file.h"
#include "io/interrupt.h"

namespace io {

namespace {

// The longest name of a file in a folder, in bytes.
constexpr size_t kLongestName = NAME_MAX;

// A temporary name beside the target that no other writer picks: the
// target's name, the process and a counter. The target's name is cut so
// that the whole fits a folder's longest name: a target of a legal name
// always has a temporary one.
std::string TemporaryName(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const unsigned long stamp =
      static_cast<unsigned long>(std::time(nullptr)) ^ (static_cast<unsigned long>(attempt) * 2654435761u);
  const std::string tail = ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) +
                           "-" + std::to_string(stamp % 100000);
  const size_t room = kLongestName - 1 - tail.size();
  return folder + "." + name.substr(0, room) + tail;
}

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the general case below would return an empty string, which names no folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// An absolute name for a file that need not exist: its folder resolved
// through links, then its own name.
std::string Resolved(const std::string& path) {
  // An existing path is resolved whole. For a new file "x/new", where x links to /data, only the
  // folder resolves and the result is "/data/new". If neither resolves, the path comes back
  // unchanged.
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) != nullptr) return buffer;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::realpath(FolderOf(path).c_str(), buffer) != nullptr) return std::string(buffer) + "/" + name;
  return path;
}

bool WriteAll(int fd, const void* data, size_t size, std::string* error) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop moves on by the count taken until none
    // are left.
    const ssize_t wrote = ::write(fd, bytes, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      return false;
    }
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  Abandon();
}

// The reason arrives as finished text, so the close and unlink in Abandon cannot change the errno
// it was made from.
bool OutputFile::Fail(const std::string& why) {
  error_ = why;
  Abandon();
  return false;
}

bool OutputFile::Open(const std::string& path) {
  Abandon();
  error_.clear();
  standardOutput_ = false;
  keepMode_ = false;
  if (path.empty()) return Fail("an empty name names no file");
  if (path == kStandardOutput) {
    standardOutput_ = true;
    return true;
  }
  target_ = path;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      if (::stat(path.c_str(), &info) != 0) return Fail("is a symbolic link to a file that does not exist");
      target_ = Resolved(path);
    }
    if (!S_ISREG(info.st_mode)) {
      return Fail(std::string("is ") + FileKind(info.st_mode) + ", not a regular file" +
                  (S_ISDIR(info.st_mode) ? "" : "; give - for standard output"));
    }
    keepMode_ = true;
    mode_ = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Fail(std::strerror(errno));
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(target_, attempt);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      temporary_ = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  // Why the folder takes no new file: missing, not writable, full.
  const int code = errno;
  if (code == ENOENT || code == ENOTDIR) {
    struct stat folder {};
    const std::string name = FolderOf(target_);
    if (::stat(name.c_str(), &folder) != 0) return Fail("the folder " + name + " does not exist");
    if (!S_ISDIR(folder.st_mode)) return Fail(name + " is " + FileKind(folder.st_mode) + ", not a folder");
  }
  return Fail(std::strerror(code));
}

bool OutputFile::Write(const void* data, size_t size) {
  if (standardOutput_) return WriteAll(STDOUT_FILENO, data, size, &error_);
  if (fd_ < 0) {
    if (error_.empty()) error_ = "the file is not open";
    return false;
  }
  if (!WriteAll(fd_, data, size, &error_)) return Fail(error_);
  return true;
}

bool OutputFile::Commit() {
  if (standardOutput_) return true;
  if (fd_ < 0) {
    if (error_.empty()) error_ = "the file is not open";
    return false;
  }
  if (keepMode_ && ::fchmod(fd_, mode_) != 0) return Fail(std::strerror(errno));
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Fail(std::strerror(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const int code = errno;
    fd_ = -1;
    static_cast<void>(::unlink(temporary_.c_str()));
    temporary_.clear();
    error_ = std::strerror(code);
    return false;
  }
  if (CommitGroup::Defer(temporary_, target_)) {
    temporary_.clear();
    return true;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int code = errno;
    static_cast<void>(::unlink(temporary_.c_str()));
    temporary_.clear();
    error_ = std::strerror(code);
    return false;
  }
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    static_cast<void>(::fsync(folder));
    ::close(folder);
  }
  return true;
}

namespace {

// The group open now, and whether a scope outside it is open; the group's
// own lock keeps its list whole when outputs of several threads commit.
std::mutex gGroupMutex;
CommitGroup* gGroup = nullptr;
int gOutside = 0;

void SyncFolderOf(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    static_cast<void>(::fsync(folder));
    ::close(folder);
  }
}

}  // namespace

CommitGroup::CommitGroup() {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  gGroup = this;
}

CommitGroup::~CommitGroup() {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  for (const Staged& staged : staged_) static_cast<void>(::unlink(staged.temporary.c_str()));
  if (gGroup == this) gGroup = nullptr;
}

bool CommitGroup::Defer(const std::string& temporary, const std::string& target) {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  if (gGroup == nullptr || gOutside > 0) return false;
  gGroup->staged_.push_back({temporary, target});
  return true;
}

bool CommitGroup::Commit(std::string* failed, std::string* error) {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  size_t done = 0;
  bool ok = true;
  for (; done < staged_.size(); ++done) {
    const Staged& staged = staged_[done];
    if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
      *failed = staged.target;
      *error = std::strerror(errno);
      ok = false;
      break;
    }
    SyncFolderOf(staged.target);
  }
  // What was put in place is no longer the group's to remove.
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
  return ok;
}

CommitGroup::Outside::Outside() {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  ++gOutside;
}

CommitGroup::Outside::~Outside() {
  const std::lock_guard<std::mutex> lock(gGroupMutex);
  --gOutside;
}

// Both fields are reset, so repeated calls do nothing more, and neither does a call after a
// successful Commit.
void OutputFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) static_cast<void>(::unlink(temporary_.c_str()));
  temporary_.clear();
}

bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error) {
  OutputFile file;
  if (!file.Open(path) || !file.Write(data, size) || !file.Commit()) {
    *error = file.Error();
    return false;
  }
  return true;
}

void RunFiles::AddInput(const std::string& path, const std::string& what) {
  // Standard input is no file an output could replace.
  if (path == kStandardInput) return;
  files_.push_back({path, what, false});
}

void RunFiles::AddOutput(const std::string& path, const std::string& what) {
  files_.push_back({path, what, true});
}

namespace {

// A run of a million frames names a million files in one folder: each
// folder is resolved once.
std::string ResolvedIn(std::unordered_map<std::string, std::string>& folders, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  auto [at, added] = folders.try_emplace(folder);
  if (added) {
    char buffer[PATH_MAX];
    at->second = ::realpath(folder.c_str(), buffer) != nullptr ? std::string(buffer) : folder;
  }
  return at->second + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Each file is told apart once, however often Clash is asked: by device and
// inode when it exists, by its resolved name always. For each key the first
// file that has it, and the first input, are kept, so that an output is
// held to the file it would be in constant time.
void RunFiles::Identify(size_t upTo) const {
  for (size_t i = ids_.size(); i < upTo; ++i) {
    const std::string& path = files_[i].path;
    Identity id;
    struct stat info {};
    if (path != kStandardOutput && ::stat(path.c_str(), &info) == 0) {
      id.exists = true;
      id.file = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
      id.name = Resolved(path);
    } else {
      id.name = path == kStandardOutput ? path : ResolvedIn(folders_, path);
    }
    ids_.push_back(std::move(id));
    const auto note = [&](First& first) {
      if (first.any == kNone) first.any = i;
      if (!files_[i].output && first.input == kNone) first.input = i;
    };
    note(byName_[std::string_view(ids_[i].name)]);
    if (ids_[i].exists) note(byFile_[ids_[i].file]);
  }
}

std::string RunFiles::Clash() const {
  const size_t count = files_.size();
  byName_.reserve(count);
  for (size_t done = ids_.size(); done < count; done = ids_.size()) {
    if (InterruptRequested()) return "interrupted";
    // In steps, so that a request to stop is seen.
    Identify(done + std::min<size_t>(count - done, 65536));
  }
  for (size_t i = 0; i < count; ++i) {
    if (!files_[i].output) continue;
    if (files_[i].path.empty()) return "\"\": an empty name names no file (" + files_[i].what + ")";
    // The first file it would be: an input anywhere, or an output before
    // it. Two files that both exist are the same file when their device and
    // inode are; otherwise when their names are.
    const Identity& id = ids_[i];
    size_t first = kNone;
    const auto consider = [&](const First& f) {
      for (const size_t j : {f.any, f.input}) {
        if (j == kNone || j == i || (files_[j].output && j > i)) continue;
        first = std::min(first, j);
      }
    };
    // Equal resolved names are one file; so are two that exist as one.
    consider(byName_[std::string_view(id.name)]);
    if (id.exists) consider(byFile_[id.file]);
    if (first == kNone) continue;
    if (files_[first].output) {
      return files_[i].path + ": " + files_[i].what + " and " + files_[first].what +
             " would be the same file";
    }
    return files_[i].path + ": " + files_[i].what + " would replace " + files_[first].what +
           ", an input of this run; nothing is written";
  }
  return "";
}

}  // namespace io
