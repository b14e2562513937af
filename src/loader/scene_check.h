// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "loader/listener.h"

class FileQF;

// What `qf check` says about a scene: everything the loader passes over and
// everything the format silently gets wrong, as warnings with the line they
// are about. Set as the load's listener; each warning is told as it is
// found, and those about the scene as a whole at Finish, after the load.
class SceneCheckQF : public ListenerQF {
 public:
  // A warning: its line and its message, without "FILE:LINE: warning: ".
  using Warning = std::function<void(int64_t line, const std::string& message)>;

  explicit SceneCheckQF(Warning warn);
  ~SceneCheckQF() override;

  void Note(const NoteQF& note) override;
  // The checks that need the whole scene, once it is loaded.
  void Finish(FileQF& scene);

 private:
  class Checker;
  std::unique_ptr<Checker> checker_;
};
