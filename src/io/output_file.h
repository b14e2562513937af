// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace io {

// The name that stands for standard output.
inline constexpr const char* kStandardOutput = "-";

// An output that never destroys. The bytes go to a temporary file in the
// target's folder; Commit flushes it to the disk and renames it over the
// target, so that the target is either what it was or complete. On any
// failure, and when the object goes before Commit, the temporary file is
// removed and an existing target is untouched. "-" writes to standard
// output. A target that exists and is not a regular file (a device, a
// folder) is refused; a symbolic link is followed, so the file it names is
// replaced and the link kept. A new file gets the usual permissions (0666
// less the umask), a replaced one keeps its own.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open(const std::string& path);
  bool Write(const void* data, size_t size);
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  // Why the last step failed: the system's text for an errno, or what the
  // target is when it cannot be replaced.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& why);

  std::string target_;     // the file that Commit replaces
  std::string temporary_;  // beside it, until Commit
  int fd_ = -1;
  bool standardOutput_ = false;
  bool keepMode_ = false;
  unsigned mode_ = 0;
  std::string error_;
};

// The outputs of one run, put in place together or not at all. While a
// group is open (on any thread of the process), an OutputFile's Commit
// writes its temporary file to the disk but leaves the target alone; the
// group's Commit then renames every one of them over its target, and a
// group that goes without Commit removes them all. Standard output is
// written as it comes. One group at a time.
class CommitGroup {
 public:
  CommitGroup();
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Puts every output in place; false with *failed naming the target that
  // could not be and *error why (those before it are in place, those after
  // it are removed).
  bool Commit(std::string* failed, std::string* error);

  // Outputs made while one lives are committed at once, as without a
  // group (a long run's frames, each in place as it comes).
  class Outside {
   public:
    Outside();
    ~Outside();
    Outside(const Outside&) = delete;
    Outside& operator=(const Outside&) = delete;
  };

  // For OutputFile: keeps a finished temporary file for the group's
  // commit; false when no group is open.
  static bool Defer(const std::string& temporary, const std::string& target);

 private:
  struct Staged {
    std::string temporary;
    std::string target;
  };
  std::vector<Staged> staged_;
};

// Writes bytes to path as an OutputFile. False with the reason in *error.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string* error);

// The files of one run, what it reads and what it writes, so that an output
// that names (or links to) an input or another output is refused before
// anything is written. Files are told apart by device and inode when they
// exist, otherwise by their absolute path with the folder resolved.
class RunFiles {
 public:
  // what: how a message names the file ("the scene file", "the PNG").
  void AddInput(const std::string& path, const std::string& what);
  void AddOutput(const std::string& path, const std::string& what);
  // The first clash as "PATH: message", or an empty string when there is
  // none.
  std::string Clash() const;

 private:
  struct File {
    std::string path;
    std::string what;
    bool output;
  };
  // How a file is told apart: by device and inode when it exists, and by
  // its resolved name.
  struct Identity {
    bool exists = false;
    std::pair<uint64_t, uint64_t> file;
    std::string name;
  };
  // Of the files with one key: the first, and the first input.
  static constexpr size_t kNone = SIZE_MAX;
  struct First {
    size_t any = kNone;
    size_t input = kNone;
  };
  void Identify(size_t upTo) const;

  std::vector<File> files_;
  // Filled as Clash needs them; the names stay where they are, for the
  // views that key them.
  mutable std::deque<Identity> ids_;
  mutable std::unordered_map<std::string_view, First> byName_;
  mutable std::map<std::pair<uint64_t, uint64_t>, First> byFile_;
  mutable std::unordered_map<std::string, std::string> folders_;
};

}  // namespace io
