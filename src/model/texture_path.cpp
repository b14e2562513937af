// SPDX-License-Identifier: MIT
#include "model/texture_path.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace model {

namespace fs = std::filesystem;

namespace {

// The path made absolute, every link in the part that exists followed.
fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, ec).lexically_normal();
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  return ec ? absolute : resolved;
}

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

// C:\ or C:/ or \\server: a path of another system's machine.
bool IsAbsolute(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) != 0 && name[1] == ':';
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The relative name followed from base one part at a time, each part that
// is not there as written matched without regard to case (the first such
// name in order when several match). Empty when a part matches nothing.
fs::path MatchCase(const fs::path& base, const std::string& relative) {
  fs::path at = base;
  for (const fs::path& part : fs::path(relative)) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == ".." || IsFile(at / part)) {
      at /= part;
      continue;
    }
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator entry(at.empty() ? fs::path(".") : at, ec), end; !ec && entry != end;
         entry.increment(ec)) {
      const std::string candidate = entry->path().filename().string();
      if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    if (best.empty()) return {};
    at /= best;
  }
  return IsFile(at) ? at : fs::path();
}

}  // namespace

Reach::Reach(const std::string& modelPath, const std::string& root)
    : modelFolder_(fs::path(modelPath).parent_path()) {
  roots_.push_back(Resolved(modelFolder_));
  if (!root.empty()) {
    roots_.push_back(Resolved(root));
    widened_ = true;
  }
}

bool Reach::Contains(const std::string& path) const {
  const fs::path resolved = Resolved(path);
  return std::any_of(roots_.begin(), roots_.end(), [&](const fs::path& root) {
    const fs::path inside = resolved.lexically_relative(root);
    return !inside.empty() && *inside.begin() != "..";
  });
}

std::string Reach::Refusal() const {
  if (widened_) return "outside the model's folder and the --texture-root folder, which are all it may read";
  return "outside the model's folder, which is all it may read (--texture-root DIR lets it read DIR too)";
}

TextureFile FindTexture(const std::string& name, const Reach& reach) {
  const fs::path& folder = reach.ModelFolder();
  TextureFile found;
  const fs::path written = IsAbsolute(name) ? fs::path(name) : folder / name;
  std::string relative;  // the name as a path below the model's folder, for the case match
  std::string how;       // the fallback that named it
  if (IsFile(written)) {
    found.path = written.string();
  } else {
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (IsAbsolute(slashed)) {
      relative = fs::path(slashed).filename().string();
      how = "an absolute path from another machine, read as its file name beside the model";
    } else {
      relative = slashed;
      how = slashed != name ? "backslashes read as folder separators" : "";
    }
    if (!relative.empty() && IsFile(folder / relative) && (relative != name)) {
      found.path = (folder / relative).lexically_normal().string();
      found.fallback = how;
    } else if (const fs::path matched = relative.empty() ? fs::path() : MatchCase(folder, relative);
               !matched.empty()) {
      found.path = matched.lexically_normal().string();
      found.fallback =
          how.empty() ? "matched without regard to case" : how + ", matched without regard to case";
    }
  }
  if (found.path.empty()) {
    // A name that is there but leads nowhere (a loop of links, a folder
    // that may not be entered) says why; a name that is not there says so.
    std::error_code ec;
    static_cast<void>(fs::status(written, ec));
    found.error =
        written.string() + ": " +
        (ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "No such file or directory");
  } else if (!reach.Contains(found.path)) {
    found.error = found.path + ": " + reach.Refusal();
    found.path.clear();
    found.fallback.clear();
  }
  return found;
}

}  // namespace model
