// SPDX-License-Identifier: MIT
#include "platform/assimp/zip_entries.h"

#include <algorithm>

#include "io/input_file.h"

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint32_t kZip64EndRecord = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
// The end record is searched for in the file's last 64 KiB and its own 22
// bytes: a comment after it is at most that long.
constexpr size_t kEndSearch = 0xffff + 22;
// The entry count that means "go on until the headers stop".
constexpr uint64_t kOpenCount = 0xffff;

uint64_t Little(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The last place the signature starts within the file's last `window`
// bytes, with `room` bytes after it; npos when none.
size_t FindFromEnd(std::string_view file, uint32_t signature, size_t window, size_t room) {
  if (file.size() < room) return std::string_view::npos;
  const size_t lowest = file.size() > window ? file.size() - window : 0;
  for (size_t at = file.size() - room + 1; at-- > lowest;) {
    if (Little(file, at, 4) == signature) return at;
  }
  return std::string_view::npos;
}

struct Directory {
  uint64_t entries = 0;
  uint64_t offset = 0;    // of the central directory, as recorded
  uint64_t size = 0;      // of the central directory
  uint64_t recordAt = 0;  // where the (zip64) end record lies
};

bool FindDirectory(std::string_view file, Directory* directory) {
  const size_t end = FindFromEnd(file, kEndRecord, kEndSearch, 22);
  if (end == std::string_view::npos) return false;
  directory->entries = Little(file, end + 10, 2);
  directory->size = Little(file, end + 12, 4);
  directory->offset = Little(file, end + 16, 4);
  directory->recordAt = end;
  // A zip64 locator just before the end record points at the zip64 one.
  const size_t locator = FindFromEnd(file.substr(0, end), kZip64Locator, kEndSearch, 20);
  if (locator == std::string_view::npos) return true;
  const uint64_t record = Little(file, locator + 8, 8);
  if (file.size() < 56 || record > file.size() - 56 || Little(file, record, 4) != kZip64EndRecord)
    return true;
  directory->entries = Little(file, record + 32, 8);
  directory->size = Little(file, record + 40, 8);
  directory->offset = Little(file, record + 48, 8);
  directory->recordAt = record;
  return true;
}

// An entry's inflated size from its zip64 extra field, when its own field
// says to look there.
uint64_t Zip64Size(std::string_view extra, uint64_t size) {
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint64_t id = Little(extra, at, 2), length = Little(extra, at + 2, 2);
    if (id == 1 && length >= 8 && at + 12 <= extra.size()) return Little(extra, at + 4, 8);
    at += 4 + length;
  }
  return size;
}

}  // namespace

bool CheckZipEntries(std::string_view file, int64_t limit, std::string* error) {
  const bool looksLikeZip = file.size() >= 4 && Little(file, 0, 4) == kLocalHeader;
  Directory directory;
  if (!FindDirectory(file, &directory)) {
    if (looksLikeZip) *error = "its zip archive has no end record: cut short or no archive";
    return !looksLikeZip;
  }
  // Bytes before the archive (a self-extracting stub) shift every offset.
  const uint64_t shift = directory.recordAt - std::min(directory.recordAt, directory.offset + directory.size);
  uint64_t at = directory.offset + shift;
  uint64_t total = 0;
  for (uint64_t entry = 0; directory.entries == kOpenCount || entry < directory.entries; ++entry) {
    if (at > file.size() || file.size() - at < 46 || Little(file, at, 4) != kCentralHeader) {
      if (entry == 0 && !looksLikeZip) return true;  // the signature was chance, not an archive
      if (directory.entries == kOpenCount && entry > 0) break;
      *error = "its zip archive's directory cannot be read: entry " + std::to_string(entry) + " of " +
               std::to_string(directory.entries) + " is not where the archive says";
      return false;
    }
    const uint64_t name = Little(file, at + 28, 2), extra = Little(file, at + 30, 2);
    const uint64_t comment = Little(file, at + 32, 2);
    uint64_t size = Little(file, at + 24, 4);
    if (size == 0xffffffff && at + 46 + name + extra <= file.size())
      size = Zip64Size(file.substr(at + 46 + name, extra), size);
    total += std::min<uint64_t>(size, INT64_MAX);
    if (limit >= 0 && total > static_cast<uint64_t>(limit)) {
      *error = "its zip archive's entries inflate to more than " + io::SizeText(limit) +
               ", the limit of what one import reads (--max-size raises it)";
      return false;
    }
    at += 46 + name + extra + comment;
  }
  return true;
}
