#pragma once

#include "scene/data.h"

// Stand-in until the loader lands: the scene registry extended by a reader
// for the scene file.
class FileQF : public DataQF {
 public:
  FileQF() = default;
  ~FileQF() override = default;

  bool Load(const char* name);
};
