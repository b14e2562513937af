// SPDX-License-Identifier: MIT
// screen_check: compares a screenshot of the viewer's window (an X window
// dump, as xwd writes it) with what the headless view shows.
//
//   screen_check find SHOT.xwd MAX_TURNS   the turn count, 1 to MAX_TURNS, after
//                                           which the headless view shows
//                                           exactly the screenshot (run in the
//                                           viewer's folder); exit 1 if none
//   screen_check compare SHOT.xwd REF.png [SCALE]
//                                           exit 0 when the pixels are equal;
//                                           with SCALE each pixel of REF must
//                                           be a SCALE x SCALE block of SHOT
//   screen_check centred SHOT.xwd REF.png  exit 0 when SHOT shows REF at the
//                                           largest whole scale that fits it,
//                                           centred, black around; prints
//                                           the scale
//   screen_check png SHOT.xwd OUT.png      the screenshot as PNG
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/headless_viewer.h"
#include "platform/png/png_writer.h"

namespace {

// Pixels as 0xRRGGBB, row after row.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;
};

// Reads four bytes, highest first: 00 00 01 02 gives 258. The cast keeps bytes from 0x80 up from
// being sign-extended into the higher bits. The caller makes sure that at + 3 is inside the
// string.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// Counts the zero bits below the mask's lowest set bit, so 0x00ff00 gives 8. A zero mask gives 0;
// without that test the loop would not end.
int Shift(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A 24- or 32-bit ZPixmap window dump.
bool ReadXwd(const char* path, Image* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 25 header fields read below take four bytes each, 100 in all.
  if (bytes.size() < 100) {
    *error = "not a window dump (too short)";
    return false;
  }
  uint32_t field[25];
  // The header is read as big-endian whatever order the pixels are in; byteOrder applies to the
  // pixel data alone.
  for (size_t i = 0; i < 25; ++i) field[i] = BigEndian32(bytes, i * 4);
  const uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
  const uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
  const uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16], colors = field[19];
  if (field[1] != 7 || format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 ||
      height > 16384) {
    *error = "not a 32-bit ZPixmap window dump";
    return false;
  }
  // The pixels come after the header and the colour map, whose entries take 12 bytes each. The sum
  // is made in size_t so that a large count from the file does not wrap at 32 bits.
  const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
  if (bytes.size() < start + static_cast<size_t>(bytesPerLine) * height) {
    *error = "window dump cut short";
    return false;
  }
  image->width = width;
  image->height = height;
  image->pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than width * 4 when they are padded.
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
      uint32_t value = 0;
      for (size_t i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(bytes[at + i]);
        // Order 0 puts the lowest byte first: 33 22 11 00 becomes 0x00112233. In the other order
        // the same pixel is stored as 00 11 22 33.
        value |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
      }
      // The masks say where each channel lies, so the result is 0xRRGGBB whichever way the dump
      // orders them: 0x00112233 with a red mask of 0xff0000 gives 0x11.
      const uint32_t red = (value & redMask) >> Shift(redMask);
      const uint32_t green = (value & greenMask) >> Shift(greenMask);
      const uint32_t blue = (value & blueMask) >> Shift(blueMask);
      image->pixels[static_cast<size_t>(y) * width + x] = red << 16 | green << 8 | blue;
    }
  }
  return true;
}

bool ReadPng(const char* path, Image* image, std::string* error) {
  png_image png{};
  // libpng's simplified reader checks the version, so it is set before the first call.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) {
    *error = png.message;
    return false;
  }
  // Set between the two read calls: libpng then converts any kind of PNG to three bytes a pixel,
  // and PNG_IMAGE_SIZE works out the buffer from this format.
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
    *error = png.message;
    return false;
  }
  image->width = png.width;
  image->height = png.height;
  image->pixels.resize(static_cast<size_t>(png.width) * png.height);
  for (size_t i = 0; i < image->pixels.size(); ++i) {
    image->pixels[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  }
  return true;
}

// Pixels that differ, or every pixel when the sizes differ.
size_t Differences(const Image& shot, const BBitmap& screen) {
  if (shot.width != static_cast<uint32_t>(screen.PixelWidth()) ||
      shot.height != static_cast<uint32_t>(screen.PixelHeight())) {
    // ReadXwd refuses empty pictures, so this is above 0 and a wrong size cannot pass for a match.
    return shot.pixels.size();
  }
  size_t count = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(screen.Bits()) +
                                                        static_cast<size_t>(y) * screen.BytesPerRow());
    // The top byte of a screen pixel is masked off, because the shot's pixels hold only the three
    // colours. Each comparison adds 0 or 1.
    for (uint32_t x = 0; x < shot.width; ++x) count += (row[x] & 0xffffff) != shot.pixels[y * shot.width + x];
  }
  return count;
}

// One viewer is turned on step by step and compared after each turn, so the first turn that
// matches is printed, and the frame before any turn is not tried.
int Find(const Image& shot, int maxTurns) {
  HeadlessViewerQF viewer("OxbelKiosk.jpeg", "circumvent.qfa");
  // One more than the largest possible difference, so that turn 1 is recorded as the closest even
  // when all its pixels differ.
  size_t best = shot.pixels.size() + 1;
  int bestTurn = 0;
  for (int turn = 1; turn <= maxTurns; ++turn) {
    viewer.Turn();
    const size_t differences = Differences(shot, viewer.Screen());
    if (differences == 0) {
      std::cout << turn << '\n';
      return 0;
    }
    if (differences < best) {
      best = differences;
      bestTurn = turn;
    }
  }
  std::cerr << "screen_check: no turn up to " << maxTurns << " matches; closest is turn " << bestTurn
            << " with " << best << " pixels apart\n";
  return 1;
}

// Returns 1 for a mismatch, where main keeps 2 for bad usage and unreadable files. A SCALE that is
// not a number arrives as 0 and is refused here, before anything is divided by it.
int Compare(const Image& shot, const Image& reference, uint32_t scale) {
  if (scale < 1 || shot.width != reference.width * scale || shot.height != reference.height * scale) {
    std::cerr << "screen_check: sizes differ: " << shot.width << " x " << shot.height << " and " << scale
              << " times " << reference.width << " x " << reference.height << '\n';
    return 1;
  }
  // Whole division maps each block of the shot to one reference pixel: at scale 2, column 5 of row
  // 3 is held against column 2 of row 1.
  size_t count = 0;
  for (uint32_t y = 0; y < shot.height; ++y)
    for (uint32_t x = 0; x < shot.width; ++x)
      count += shot.pixels[y * shot.width + x] != reference.pixels[y / scale * reference.width + x / scale];
  if (count != 0) {
    std::cerr << "screen_check: " << count << " pixels differ\n";
    return 1;
  }
  return 0;
}

// REF at the largest whole scale that fits SHOT, centred on black.
int Centred(const Image& shot, const Image& reference) {
  // Both sides are divisors in the next step.
  if (reference.width == 0 || reference.height == 0) return 1;
  // The tighter side decides: a 1920 x 1080 shot of a 640 x 400 picture allows 3 across but 2
  // down, so the scale is 2.
  const uint32_t scale = std::min(shot.width / reference.width, shot.height / reference.height);
  if (scale < 1) {
    std::cerr << "screen_check: " << shot.width << " x " << shot.height << " is smaller than the picture\n";
    return 1;
  }
  // In that example the margins are (1920 - 1280) / 2 = 320 and (1080 - 800) / 2 = 140. When the
  // space left over is odd, the extra column or row falls to the right or the bottom.
  const uint32_t left = (shot.width - reference.width * scale) / 2;
  const uint32_t top = (shot.height - reference.height * scale) / 2;
  size_t picture = 0, margin = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < shot.width; ++x) {
      const uint32_t pixel = shot.pixels[y * shot.width + x];
      const bool inside =
          x >= left && x < left + reference.width * scale && y >= top && y < top + reference.height * scale;
      // Outside pixels are settled first, because y - top and x - left are unsigned and would wrap
      // there.
      if (!inside) {
        margin += pixel != 0;
      } else {
        picture += pixel != reference.pixels[(y - top) / scale * reference.width + (x - left) / scale];
      }
    }
  }
  if (picture != 0 || margin != 0) {
    std::cerr << "screen_check: at scale " << scale << ", " << picture << " pixels of the picture differ and "
              << margin << " of the margin are not black\n";
    return 1;
  }
  std::cout << scale << '\n';
  return 0;
}

int WriteShot(const Image& shot, const char* path) {
  // A BRect includes its right and bottom edges, so 0 to width - 1 spans width pixels.
  BBitmap bitmap(BRect(0, 0, static_cast<float>(shot.width - 1), static_cast<float>(shot.height - 1)),
                 B_RGB32);
  for (uint32_t y = 0; y < shot.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bitmap.Bits()) +
                                            static_cast<size_t>(y) * bitmap.BytesPerRow());
    // The shot's pixels have a zero top byte; it is filled here to make them opaque.
    for (uint32_t x = 0; x < shot.width; ++x) row[x] = 0xff000000u | shot.pixels[y * shot.width + x];
  }
  std::string error;
  if (!WritePng(bitmap, path, &error)) {
    std::cerr << "screen_check: " << path << ": " << error << '\n';
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] is looked at only when there are five arguments, so a bare call gets the usage text.
  // The optional SCALE belongs to compare alone.
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[1], "compare") == 0)) {
    std::cerr << "usage: screen_check find SHOT.xwd MAX_TURNS | compare SHOT.xwd REF.png [SCALE] | centred "
                 "SHOT.xwd "
                 "REF.png | png SHOT.xwd OUT.png\n";
    return 2;
  }
  const std::string command = argv[1];
  Image shot;
  std::string error;
  // The dump is read before the command is looked at, so an unreadable dump is reported even when
  // the command is unknown.
  if (!ReadXwd(argv[2], &shot, &error)) {
    std::cerr << "screen_check: " << argv[2] << ": " << error << '\n';
    return 2;
  }
  if (command == "find") return Find(shot, std::atoi(argv[3]));
  if (command == "png") return WriteShot(shot, argv[3]);
  if (command == "compare" || command == "centred") {
    Image reference;
    if (!ReadPng(argv[3], &reference, &error)) {
      std::cerr << "screen_check: " << argv[3] << ": " << error << '\n';
      return 2;
    }
    if (command == "centred") return Centred(shot, reference);
    // Without SCALE the factor is 1, which demands equal sizes and equal pixels.
    return Compare(shot, reference, argc == 5 ? static_cast<uint32_t>(std::atoi(argv[4])) : 1);
  }
  std::cerr << "screen_check: unknown command " << command << '\n';
  return 2;
}
