// SPDX-License-Identifier: MIT
#include "app/scene_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// IN_MOVED_TO sees a new file renamed over the old one, IN_CLOSE_WRITE the end of a write in
// place. IN_MODIFY keeps renewing last_ during a long write.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MODIFY;

// "/a.txt" gives "/" and "a.txt"; "a.txt" gives "." and "a.txt". A path ending in a slash gives an
// empty name, which Watch skips.
void Split(const std::string& file, std::string* folder, std::string* name) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = file;
  } else {
    *folder = slash == 0 ? "/" : file.substr(0, slash);
    *name = file.substr(slash + 1);
  }
}

// The file as named and, when that is a symbolic link, the file the link
// leads to: an editor that follows the link saves that one, in its folder.
std::vector<std::string> Spellings(const std::string& file) {
  std::vector<std::string> spellings{file};
  struct stat status {};
  char resolved[PATH_MAX];
  if (lstat(file.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
      realpath(file.c_str(), resolved) != nullptr)
    spellings.emplace_back(resolved);
  return spellings;
}

}  // namespace

SceneWatchQF::SceneWatchQF(const std::vector<std::string>& files)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  Watch(files);
}

SceneWatchQF::~SceneWatchQF() {
  Clear();
  if (fd_ >= 0) close(fd_);
}

// pending_ is left alone, so a change seen before Watch switches files is still reported. Without
// inotify folders_ stays empty and nothing is removed.
void SceneWatchQF::Clear() {
  for (const Folder& folder : folders_) inotify_rm_watch(fd_, folder.wd);
  folders_.clear();
}

void SceneWatchQF::Watch(const std::vector<std::string>& files) {
  if (fd_ < 0) return;
  Clear();
  std::vector<std::string> watched;
  for (const std::string& file : files) {
    for (std::string& spelling : Spellings(file)) watched.push_back(std::move(spelling));
  }
  for (const std::string& file : watched) {
    std::string folder, name;
    Split(file, &folder, &name);
    if (name.empty()) continue;
    auto same =
        std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.path == folder; });
    if (same == folders_.end()) {
      const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents);
      // A folder that cannot be watched is passed over; files in other folders are still watched.
      if (wd < 0) continue;
      // Two spellings of one folder share one watch descriptor.
      same = std::find_if(folders_.begin(), folders_.end(), [&](const Folder& f) { return f.wd == wd; });
      if (same == folders_.end()) {
        folders_.push_back({wd, folder, {}});
        // push_back may move the elements, so the iterator is taken anew.
        same = folders_.end() - 1;
      }
    }
    same->names.push_back(name);
  }
}

bool SceneWatchQF::Changed() {
  if (fd_ < 0) return false;
  // Aligned for the cast to inotify_event below, and roomy enough for an event with the longest
  // file name.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    // The descriptor does not block, so an empty queue makes read fail and ends the loop.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Advances before any continue, so a skipped event cannot stall the loop.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // Events without a name concern the folder itself or a removed watch.
      if (event->len == 0) continue;
      const std::string name(event->name);
      for (const Folder& folder : folders_) {
        if (folder.wd != event->wd) continue;
        if (std::find(folder.names.begin(), folder.names.end(), name) == folder.names.end()) continue;
        pending_ = true;
        last_ = std::chrono::steady_clock::now();
      }
    }
  }
  // Each matching event restarts the wait: with events at 0 and 60 ms, calls return true from 160
  // ms on, and just once. Nothing waits here, so the caller has to keep asking.
  if (!pending_ || std::chrono::steady_clock::now() - last_ < kSettle) return false;
  pending_ = false;
  return true;
}
