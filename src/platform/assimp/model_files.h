// SPDX-License-Identifier: MIT
#pragma once

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/texture_path.h"

// The files the library reads while it parses a model, all through
// io::InputFile: the model itself from the bytes already read and checked,
// every other file (a material library, a buffer, an archive's entries) only
// when it is a regular file in the model's reach, within the limit of bytes
// one import reads, and held whole in memory while open. Nothing is ever
// opened to be written, and no FIFO or device can hold the parse up.
class ModelFilesQF : public Assimp::IOSystem {
 public:
  ModelFilesQF(std::string modelPath, std::shared_ptr<const std::string> modelBytes,
               const model::Reach& reach, int64_t maxBytes);

  bool Exists(const char* name) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* name, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

  // Whether a read or seek of the model asked for more than it holds: the
  // file may be cut short.
  bool ModelEndedEarly() const { return *modelEndedEarly_; }
  // The most bytes of the model the library reached.
  int64_t ModelBytesRead() const { return *modelReached_; }
  // Each file other than the model that was read, for the run's check that
  // no output replaces an input.
  const std::vector<std::string>& FilesRead() const { return filesRead_; }
  // Each file refused, once each: its name and why.
  struct Refusal {
    std::string name;
    std::string why;
  };
  const std::vector<Refusal>& Refusals() const { return refusals_; }
  // Each file the library asked for that is not there.
  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  // Why a name may not be read, or "".
  std::string Refuse(const std::string& name) const;
  void Note(const std::string& name, const std::string& why) const;

  std::string modelPath_;
  std::shared_ptr<const std::string> modelBytes_;
  const model::Reach& reach_;
  int64_t maxBytes_;
  int64_t bytesRead_ = 0;
  std::shared_ptr<bool> modelEndedEarly_ = std::make_shared<bool>(false);
  std::shared_ptr<int64_t> modelReached_ = std::make_shared<int64_t>(0);
  std::vector<std::string> filesRead_;
  mutable std::vector<Refusal> refusals_;
  std::vector<std::string> missing_;
};
