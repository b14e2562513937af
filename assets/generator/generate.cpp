// SPDX-License-Identifier: MIT
// Makes the demo scene's texel files and its background photograph:
//
//   qf_generate_assets FOLDER
//
// writes FOLDER/crest.raw, FOLDER/tiles.raw and FOLDER/OxbelKiosk.jpeg. The
// committed files in assets/ are what this program makes; run it (or build
// the target regenerate_assets) after changing it.
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A palette index of the 8-bit colour map: the 6 x 6 x 6 colour cube (each
// level 0..5) and the 39-step grey ramp from index 216.
constexpr uint8_t Cube(int r, int g, int b) {
  return static_cast<uint8_t>(36 * r + 6 * g + b);
}
constexpr uint8_t Grey(int step) {
  return static_cast<uint8_t>(216 + step);
}

struct Texels {
  int width;
  int height;
  std::vector<uint8_t> bytes;

  Texels(int w, int h, uint8_t fill) : width(w), height(h), bytes(static_cast<size_t>(w) * h, fill) {}
  void Set(int u, int v, uint8_t value) {
    if (u >= 0 && u < width && v >= 0 && v < height) bytes[static_cast<size_t>(v) * width + u] = value;
  }
  void Box(int u0, int v0, int u1, int v1, uint8_t value) {  // inclusive corners
    for (int v = v0; v <= v1; ++v) {
      for (int u = u0; u <= u1; ++u) Set(u, v, value);
    }
  }
};

// The hull's crest, 64 x 64: a gold border, a blue field, a white "F" with a
// dark shadow, and a red arrow in the upper right corner pointing up, so that
// a face drawn turned or mirrored shows it.
Texels Crest() {
  Texels t(64, 64, Cube(0, 2, 4));
  t.Box(0, 0, 63, 2, Cube(5, 4, 0));
  t.Box(0, 61, 63, 63, Cube(5, 4, 0));
  t.Box(0, 0, 2, 63, Cube(5, 4, 0));
  t.Box(61, 0, 63, 63, Cube(5, 4, 0));
  // the letter's shadow, one texel down and to the right, then the letter
  for (int shift = 2; shift >= 0; shift -= 2) {
    const uint8_t ink = shift != 0 ? Cube(0, 0, 1) : Cube(5, 5, 5);
    t.Box(16 + shift, 12 + shift, 24 + shift, 52 + shift, ink);  // stem
    t.Box(16 + shift, 12 + shift, 44 + shift, 19 + shift, ink);  // top bar
    t.Box(16 + shift, 28 + shift, 38 + shift, 34 + shift, ink);  // middle bar
  }
  // the arrow: a triangle with its tip at (52, 6) over a short shaft
  for (int row = 0; row < 8; ++row) t.Box(52 - row / 2, 6 + row, 52 + row / 2, 6 + row, Cube(5, 0, 0));
  t.Box(51, 14, 53, 20, Cube(5, 0, 0));
  return t;
}

// The dais floor, 32 x 32: a 4 x 4 checker of two greys with a blue stripe
// along the far edge (texel row 0).
Texels Tiles() {
  Texels t(32, 32, Grey(24));
  for (int v = 0; v < 32; ++v) {
    for (int u = 0; u < 32; ++u) {
      if (((u / 8) + (v / 8)) % 2 != 0) t.Set(u, v, Grey(10));
    }
  }
  t.Box(0, 0, 31, 1, Cube(1, 2, 5));
  return t;
}

struct Picture {
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 360;
  std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3);

  void Set(int x, int y, int r, int g, int b) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
  }
  void Box(int x0, int y0, int x1, int y1, int r, int g, int b) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) Set(x, y, r, g, b);
    }
  }
};

// The background: a dusk sky over a paved square, with the kiosk on the left
// (a striped awning over a lit window) and a row of lamps on the horizon.
Picture Kiosk() {
  Picture p;
  constexpr int kHorizon = 210;
  for (int y = 0; y < Picture::kHeight; ++y) {
    for (int x = 0; x < Picture::kWidth; ++x) {
      if (y < kHorizon) {
        p.Set(x, y, 20 + y / 3, 30 + y / 2, 90 + y / 3);
      } else {
        const bool seam = (y - kHorizon) % 24 == 0 || (x + (y - kHorizon) * 2) % 60 == 0;
        const int shade = 70 + (y - kHorizon) / 2;
        p.Set(x, y, seam ? shade - 25 : shade, seam ? shade - 25 : shade - 5, seam ? shade - 20 : shade - 10);
      }
    }
  }
  // a few stars, from a fixed little generator
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % Picture::kWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 120);
    p.Set(x, y, 230, 230, 210);
  }
  // lamps along the horizon
  for (int x = 150; x < Picture::kWidth; x += 55) {
    p.Box(x, kHorizon - 40, x + 1, kHorizon, 40, 40, 45);
    p.Box(x - 2, kHorizon - 44, x + 3, kHorizon - 40, 255, 220, 120);
  }
  // the kiosk
  p.Box(20, 120, 130, 240, 110, 60, 40);    // walls
  p.Box(35, 160, 115, 215, 250, 210, 110);  // lit window
  p.Box(70, 160, 73, 215, 80, 40, 30);      // window bar
  for (int x = 10; x <= 140; ++x) {         // striped awning
    const bool red = ((x - 10) / 13) % 2 == 0;
    p.Box(x, 100, x, 125, red ? 200 : 240, red ? 40 : 235, red ? 40 : 225);
  }
  p.Box(10, 95, 140, 99, 60, 30, 25);  // awning rail
  return p;
}

bool Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "qf_generate_assets: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// A baseline JPEG (no progressive scans), 4:2:0, quality 90.
bool WriteJpeg(const std::string& path, const Picture& picture) {
  tjhandle handle = tjInitCompress();
  if (handle == nullptr) return false;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle, picture.rgb.data(), Picture::kWidth, 0, Picture::kHeight, TJPF_RGB,
                                 &jpeg, &size, TJSAMP_420, 90, 0);
  bool ok = result == 0;
  if (!ok) std::fprintf(stderr, "qf_generate_assets: %s\n", tjGetErrorStr2(handle));
  if (ok) ok = Write(path, jpeg, size);
  tjFree(jpeg);
  tjDestroy(handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: qf_generate_assets FOLDER\n"
                 "writes crest.raw, tiles.raw and OxbelKiosk.jpeg into FOLDER\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string folder = argv[1];
  const Texels crest = Crest();
  const Texels tiles = Tiles();
  const bool ok = Write(folder + "/crest.raw", crest.bytes.data(), crest.bytes.size()) &&
                  Write(folder + "/tiles.raw", tiles.bytes.data(), tiles.bytes.size()) &&
                  WriteJpeg(folder + "/OxbelKiosk.jpeg", Kiosk());
  return ok ? 0 : 1;
}
