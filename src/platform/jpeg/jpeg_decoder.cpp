// SPDX-License-Identifier: MIT
#include "platform/jpeg/jpeg_decoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/translation/new_bitmap.h"

namespace {

// The warnings kept of one image: enough to see damage after something
// harmless, few enough that a file of endless warnings costs nothing.
constexpr size_t kWarningsKept = 16;

// The library's messages, every warning among them, kept instead of
// printed; an error ends the decoding through the jump.
struct ErrorsQF {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  std::vector<std::string> warnings;
  std::string error;
};

std::string MessageOf(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX] = {};
  (*info->err->format_message)(info, text);
  return text;
}

extern "C" void OnError(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorsQF*>(info->err);
  errors->error = MessageOf(info);
  // libjpeg's way out of an error: its C calls cannot unwind an exception.
  std::longjmp(errors->jump, 1);  // NOLINT(cert-err52-cpp)
}

extern "C" void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<ErrorsQF*>(info->err);
  ++info->err->num_warnings;
  if (errors->warnings.size() < kWarningsKept) errors->warnings.push_back(MessageOf(info));
}

extern "C" void OnOutput(j_common_ptr) {}

// Whether a warning means the file is cut short or its data is corrupt,
// rather than something odd that leaves the picture whole.
bool IsDamage(const std::string& message) {
  return message.rfind("Premature end of JPEG file", 0) == 0 || message.rfind("Corrupt JPEG data", 0) == 0;
}

// The reason for a damaged image, worded as the PNG decoder words it.
std::string Damaged(const std::string& message) {
  static constexpr char kCorrupt[] = "Corrupt JPEG data: ";
  if (message.rfind("Premature end of JPEG file", 0) == 0)
    return "the JPEG image is damaged: the file ends inside the image";
  if (message.rfind(kCorrupt, 0) == 0)
    return "the JPEG image is damaged: " + message.substr(std::strlen(kCorrupt));
  return "the JPEG image is damaged: " + message;
}

// The first warning that tells of damage, or "".
std::string DamageIn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings)
    if (IsDamage(warning)) return warning;
  return "";
}

// The decompressor, destroyed however the decoding ends.
struct DecompressorQF {
  jpeg_decompress_struct info{};
  ErrorsQF errors;
  DecompressorQF() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    errors.manager.output_message = OnOutput;
    jpeg_create_decompress(&info);
  }
  ~DecompressorQF() { jpeg_destroy_decompress(&info); }
  DecompressorQF(const DecompressorQF&) = delete;
  DecompressorQF& operator=(const DecompressorQF&) = delete;
};

// Reads the header and the size; false with *error.
bool ReadHeader(DecompressorQF& d, const unsigned char* bytes, unsigned long length, std::string* error) {
  if (setjmp(d.errors.jump) != 0) {  // NOLINT(cert-err52-cpp): where OnError comes back to
    const std::string damage = DamageIn(d.errors.warnings);
    if (damage.empty()) {
      *error = "not a JPEG image that can be decoded: " + d.errors.error;
    } else {
      *error = d.info.image_width == 0 || d.info.image_height == 0
                   ? "the JPEG image is damaged: the file ends before the image's size"
                   : Damaged(damage);
    }
    return false;
  }
  jpeg_mem_src(&d.info, bytes, length);
  jpeg_read_header(&d.info, TRUE);
  return true;
}

// Decodes every row into the bitmap as B, G, R, X; false with *error.
bool ReadRows(DecompressorQF& d, BBitmap& bitmap, std::string* error) {
  if (setjmp(d.errors.jump) != 0) {  // NOLINT(cert-err52-cpp): where OnError comes back to
    const std::string damage = DamageIn(d.errors.warnings);
    *error = !damage.empty() ? Damaged(damage) : "the JPEG decoder failed: " + d.errors.error;
    return false;
  }
  // B_RGB32 is B, G, R, A in memory; the slow, exact integer transform.
  d.info.out_color_space = JCS_EXT_BGRX;
  d.info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&d.info);
  auto* bits = static_cast<unsigned char*>(bitmap.Bits());
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row =
        bits + static_cast<size_t>(d.info.output_scanline) * static_cast<size_t>(bitmap.BytesPerRow());
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

bool LooksLikeJpeg(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

BBitmap* DecodeJpeg(const void* data, size_t size, int64_t maxPixels, std::string* error) {
  if (data == nullptr || size == 0 || size > ULONG_MAX) {
    *error = "holds no image";
    return nullptr;
  }
  const auto* jpeg = static_cast<const unsigned char*>(data);
  const auto length = static_cast<unsigned long>(size);
  DecompressorQF d;
  if (!ReadHeader(d, jpeg, length, error)) return nullptr;
  const std::string damaged = DamageIn(d.errors.warnings);
  if (!damaged.empty()) {
    *error = Damaged(damaged);
    return nullptr;
  }
  const auto width = static_cast<int64_t>(d.info.image_width);
  const auto height = static_cast<int64_t>(d.info.image_height);
  if (width <= 0 || height <= 0) {
    *error = "the JPEG image is damaged: the file ends before the image's size";
    return nullptr;
  }
  if (width * height > maxPixels) {
    *error = "declares " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the limit of " + std::to_string(maxPixels) + " pixels";
    return nullptr;
  }
  std::unique_ptr<BBitmap> bitmap =
      NewRgb32(static_cast<int32_t>(width), static_cast<int32_t>(height), error);
  if (bitmap == nullptr) return nullptr;
  if (!ReadRows(d, *bitmap, error)) return nullptr;
  // Every warning is seen: damage after a harmless one refuses the image.
  if (const std::string damage = DamageIn(d.errors.warnings); !damage.empty()) {
    *error = Damaged(damage);
    return nullptr;
  }
  auto* bytes = static_cast<unsigned char*>(bitmap->Bits());
  for (int32_t i = 3; i < bitmap->BitsLength(); i += 4) bytes[i] = 255;
  return bitmap.release();
}
