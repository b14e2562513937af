// SPDX-License-Identifier: MIT
#include "platform/assimp/model_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "io/input_file.h"
#include "platform/assimp/zip_entries.h"

namespace {

// A file held in memory, read as the library reads a file. Reads and seeks
// past the end are marked, so that a failed parse can say the file may be
// cut short.
class HeldFile : public Assimp::IOStream {
 public:
  // The two markers are shared with ModelFilesQF, so what they say outlives the stream when the
  // library closes it. Both may be null, and then nothing is recorded.
  HeldFile(std::shared_ptr<const std::string> bytes, std::shared_ptr<bool> endedEarly,
           std::shared_ptr<int64_t> reached)
      : bytes_(std::move(bytes)), endedEarly_(std::move(endedEarly)), reached_(std::move(reached)) {}

  size_t Read(void* buffer, size_t size, size_t count) override {
    // Also keeps the division below from dividing by zero.
    if (size == 0 || count == 0) return 0;
    const size_t left = bytes_->size() - at_;
    // Only whole items are handed over, as fread counts them: with 10 bytes left, 3 items of 4
    // bytes give 2 items, the position moves by 8 and the end is marked.
    size_t whole = left / size;
    if (whole < count) {
      MarkEnd();
    } else {
      whole = count;
    }
    std::memcpy(buffer, bytes_->data() + at_, whole * size);
    at_ += whole * size;
    Reached();
    return whole;
  }
  size_t Write(const void*, size_t, size_t) override { return 0; }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    size_t to = 0;
    const size_t size = bytes_->size();
    switch (origin) {
      case aiOrigin_SET:
        to = offset;
        break;
      case aiOrigin_CUR:
        // Compared with what is left before adding, so that the sum cannot wrap; SIZE_MAX then
        // fails the test below.
        to = offset > size - at_ ? SIZE_MAX : at_ + offset;
        break;
      // An offset of -4 arrives as SIZE_MAX - 3, and zero minus that is 4, so the position becomes
      // size - 4. One that reaches back past the start stops at 0.
      case aiOrigin_END:
        // Offsets from the end are given negative, in unsigned.
        to = size - std::min(size, size_t{0} - offset);
        break;
      default:
        return aiReturn_FAILURE;
    }
    // Standing exactly at the end is allowed. A refused seek leaves the position where it was.
    if (to > size) {
      MarkEnd();
      return aiReturn_FAILURE;
    }
    at_ = to;
    Reached();
    return aiReturn_SUCCESS;
  }
  size_t Tell() const override { return at_; }
  size_t FileSize() const override { return bytes_->size(); }
  void Flush() override {}

 private:
  void MarkEnd() const {
    if (endedEarly_) *endedEarly_ = true;
  }
  void Reached() const {
    // The furthest point, not the current one, since the library may seek back.
    if (reached_) *reached_ = std::max<int64_t>(*reached_, static_cast<int64_t>(at_));
  }

  std::shared_ptr<const std::string> bytes_;
  std::shared_ptr<bool> endedEarly_;
  std::shared_ptr<int64_t> reached_;
  // Never past the size of bytes_, which Read and Seek rely on when they subtract it.
  size_t at_ = 0;
};

bool SameFile(const std::string& a, const std::string& b) {
  // With an error code the comparison does not throw; a name that cannot be looked up is simply
  // not the same file.
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// The reach is kept by reference, so it must outlive this object.
ModelFilesQF::ModelFilesQF(std::string modelPath, std::shared_ptr<const std::string> modelBytes,
                           const model::Reach& reach, int64_t maxBytes)
    : modelPath_(std::move(modelPath)),
      modelBytes_(std::move(modelBytes)),
      reach_(reach),
      maxBytes_(maxBytes) {}

std::string ModelFilesQF::Refuse(const std::string& name) const {
  if (!reach_.Contains(name)) return reach_.Refusal();
  return "";
}

// Const because Exists, which the library's interface makes const, has refusals to record;
// refusals_ is mutable for that. The first reason given for a name stays.
void ModelFilesQF::Note(const std::string& name, const std::string& why) const {
  // The library may ask for one file under several spellings (a doubled
  // slash): it is named once, as plainly as it can be.
  const std::string plain = std::filesystem::path(name).lexically_normal().string();
  for (const Refusal& refusal : refusals_) {
    if (refusal.name == plain) return;
  }
  refusals_.push_back({plain, why});
}

bool ModelFilesQF::Exists(const char* name) const {
  if (name == nullptr) return false;
  if (SameFile(name, modelPath_)) return true;
  struct stat info {};
  // A file that is not there gets no note, as asking is no failure; Open is what lists it as
  // missing.
  if (::stat(name, &info) != 0) return false;
  if (const std::string why = Refuse(name); !why.empty()) {
    Note(name, why);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    Note(name, std::string("is ") + io::FileKind(info.st_mode) + ", not a regular file");
    return false;
  }
  return true;
}

Assimp::IOStream* ModelFilesQF::Open(const char* name, const char* mode) {
  // Only plain reading passes: "rb" does, while "wb", "ab" and "r+" get no stream.
  if (name == nullptr || mode == nullptr || std::strchr(mode, 'w') != nullptr ||
      std::strchr(mode, 'a') != nullptr || std::strchr(mode, '+') != nullptr) {
    return nullptr;
  }
  if (SameFile(name, modelPath_)) return new HeldFile(modelBytes_, modelEndedEarly_, modelReached_);
  // Asked before the file is looked up, so a name out of reach is noted as refused whether or not
  // it is there, and never as missing.
  if (const std::string why = Refuse(name); !why.empty()) {
    Note(name, why);
    return nullptr;
  }
  struct stat info {};
  if (::stat(name, &info) != 0) {
    const std::string plain = std::filesystem::path(name).lexically_normal().string();
    if (std::find(missing_.begin(), missing_.end(), plain) == missing_.end()) missing_.push_back(plain);
    return nullptr;
  }
  io::InputFile file;
  auto bytes = std::make_shared<std::string>();
  std::string why;
  // Each file may use only what the earlier ones left: with a limit of 100 and 70 read, the next
  // may hold 30.
  if (!file.Open(name, std::max<int64_t>(maxBytes_ - bytesRead_, 0))) {
    why = file.Error();
    if (file.GetStatus() == io::InputFile::kTooLarge)
      why += " left of what one import reads (--max-size raises it)";
  } else {
    bytes->resize(static_cast<size_t>(file.Size()));
    int64_t got = 0;
    // One read may return less than asked, so it goes on until the size is reached; a shortfall is
    // explained below.
    while (got < file.Size()) {
      const int64_t n = file.Read(bytes->data() + got, file.Size() - got);
      if (n <= 0) break;
      got += n;
    }
    if (got < file.Size()) {
      why = file.Error().empty() ? "ended while it was read" : file.Error();
    } else {
      CheckZipEntries(*bytes, maxBytes_, &why);
    }
  }
  if (!why.empty()) {
    Note(name, why);
    return nullptr;
  }
  // Charged only once the file is accepted, and again at each further opening, though FilesRead
  // names it once.
  bytesRead_ += static_cast<int64_t>(bytes->size());
  if (std::find(filesRead_.begin(), filesRead_.end(), name) == filesRead_.end())
    filesRead_.emplace_back(name);
  // No markers here: ModelEndedEarly and ModelBytesRead speak of the model alone.
  return new HeldFile(std::move(bytes), nullptr, nullptr);
}

// Every stream from Open is the library's to hand back here, and its bytes are freed once no other
// stream shares them.
void ModelFilesQF::Close(Assimp::IOStream* stream) {
  delete stream;
}
