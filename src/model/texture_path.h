// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Which files a model may name, and where a texture it names lies as real
// files write those names: with backslashes, as absolute paths of the
// machine it was made on, in another case than the file's.
namespace model {

// The folders whose files a model may read: its own and below, and with
// --texture-root DIR, DIR and below. Names are resolved with every link
// followed, so no link leads out.
class Reach {
 public:
  explicit Reach(const std::string& modelPath, const std::string& root = "");

  // True when path, resolved, lies inside one of the folders.
  bool Contains(const std::string& path) const;
  // Why a path outside is refused, for a message.
  std::string Refusal() const;
  const std::filesystem::path& ModelFolder() const { return modelFolder_; }

 private:
  std::filesystem::path modelFolder_;         // as given, for names built from it
  std::vector<std::filesystem::path> roots_;  // resolved
  bool widened_ = false;
};

// Where a texture named by the model was found.
struct TextureFile {
  std::string path;      // the file to read; empty when none
  std::string fallback;  // how it was found when not as written ("" when as written)
  std::string error;     // why none, when none
};

// The texture a material names: as written (beside the model when
// relative); failing that, with backslashes as folder separators; an
// absolute path that is not there as its base name beside the model; and
// each of those matched without regard to case. The file found must be in
// reach; one outside is refused, not replaced.
TextureFile FindTexture(const std::string& name, const Reach& reach);

}  // namespace model
