// SPDX-License-Identifier: MIT
#include "platform/assimp/glb_chunks.h"

#include <algorithm>
#include <cstdint>

namespace {

// Compares the lengths that a binary glTF file declares with the bytes really held, without
// parsing what they contain. Bytes without the magic pass the check untouched. GlbJson repeats the
// tests it needs, so it can be called on its own, and it returns a view into the caller's bytes,
// which must outlive it.
constexpr size_t kHeader = 12;
constexpr size_t kChunkHeader = 8;
constexpr size_t kVersion1Header = 20;

// Little-endian: the bytes 14 00 00 00 give 20. The caller makes sure that four bytes are there.
uint32_t Word(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool IsGlb(std::string_view file) {
  return file.size() >= kHeader && file.compare(0, 4, "glTF") == 0;
}

}  // namespace

bool CheckGlbChunks(std::string_view file, std::string* error) {
  if (!IsGlb(file)) return true;
  const uint32_t version = Word(file, 4), length = Word(file, 8);
  if (length > file.size()) {
    *error = "its binary glTF header declares " + std::to_string(length) + " bytes, more than the file's " +
             std::to_string(file.size());
    return false;
  }
  if (version == 1) {
    const uint32_t scene = file.size() >= kVersion1Header ? Word(file, 12) : 0;
    // The size is tested first, as the unsigned subtraction would wrap on a file shorter than the
    // header.
    if (file.size() < kVersion1Header || scene > file.size() - kVersion1Header) {
      *error =
          "its binary glTF header declares a scene of " + std::to_string(scene) + " bytes, more than the " +
          std::to_string(file.size() - std::min(file.size(), kVersion1Header)) + " bytes after the header";
      return false;
    }
    return true;
  }
  int chunk = 0;
  for (size_t at = kHeader; at + kChunkHeader <= length; ++chunk) {
    const uint64_t size = Word(file, at);
    // Cannot wrap, because the loop's condition keeps a whole chunk header before length.
    const size_t left = length - at - kChunkHeader;
    if (size > left) {
      *error = "its binary glTF chunk " + std::to_string(chunk) + " declares " + std::to_string(size) +
               " bytes, more than the " + std::to_string(left) + " bytes left in the file";
      return false;
    }
    // With a length of 100, a first chunk at 12 has 80 bytes left; one of exactly 80 moves at to
    // 100 and ends the walk.
    at += kChunkHeader + size;
  }
  return true;
}

std::string_view GlbJson(std::string_view file) {
  if (!IsGlb(file) || Word(file, 4) != 2 || file.size() < kHeader + kChunkHeader) return {};
  const uint32_t size = Word(file, kHeader);
  if (size > file.size() - kHeader - kChunkHeader) return {};
  return file.substr(kHeader + kChunkHeader, size);
}
