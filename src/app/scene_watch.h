// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

// Tells when a scene file or one of its texel files has been saved. It
// watches the folders that hold them (inotify), so that an editor's save by
// writing a new file and renaming it over the old one is seen like a save
// in place; a file named through a symbolic link is watched where the link
// leads as well. A save is reported once its writes have settled for kSettle.
class SceneWatchQF {
 public:
  static constexpr std::chrono::milliseconds kSettle{100};

  // Watches the given files. Fails silently where inotify is not to be had:
  // Changed then never reports.
  explicit SceneWatchQF(const std::vector<std::string>& files);
  ~SceneWatchQF();
  SceneWatchQF(const SceneWatchQF&) = delete;
  SceneWatchQF& operator=(const SceneWatchQF&) = delete;

  // Watches these files from now on instead (a reloaded scene may name other
  // texel files).
  void Watch(const std::vector<std::string>& files);

  // Reads what happened since the last call, without waiting; true once a
  // watched file has changed and has then been left alone for kSettle.
  bool Changed();

  bool Working() const { return fd_ >= 0; }

 private:
  struct Folder {
    int wd;
    std::string path;
    std::vector<std::string> names;
  };
  void Clear();

  int fd_ = -1;
  std::vector<Folder> folders_;
  bool pending_ = false;
  std::chrono::steady_clock::time_point last_;
};
