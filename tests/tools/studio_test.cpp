// SPDX-License-Identifier: MIT
// qf render as a studio: pictures of any size, a camera, turntables whose
// frame after the last is the first, pictures scaled up, outputs chosen by
// their names, and every bad value refused with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "decoded_images.h"
#include "kit/bitmap.h"
#include "platform/png/png_writer.h"
#include "platform/video_reader.h"
#include "platform/webp_reader.h"
#include "run_qf.h"
#include "view/palette.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder that SetUp makes and TearDown deletes with all it holds, even
// after a failed ASSERT, so the next test in the process starts with none of its files. The
// process id in the name keeps test programs running at the same time out of each other's folders.
// Tests run the qf binary, let it write here, and read the files back to compare them.
class Studio : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf_studio_" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The result is pasted into shell command lines without quotes, so a name must hold no spaces or
  // shell characters. A frame pattern such as t-%03d.png passes through unchanged, and qf fills in
  // the number.
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

// QF_ASSETS must be a string literal, since the compiler joins it to the file name. The refusal
// table below needs plain character pointers and so spells the same path out again.
const std::string kScene = QF_ASSETS "/circumvent.qfa";

// The picture is the size asked for, the surface a pixel smaller each way.
TEST_F(Studio, PicturesAndSurfacesAreTheSizeAskedFor) {
  struct Size {
    const char* option;
    int width, height;
  };
  // An empty option stands for the default size, which the second row asks for by name. 2x2 is the
  // smallest size --size accepts and leaves a surface of a single pixel; the odd and the tall
  // sizes would show width and height swapped.
  const Size sizes[] = {
      {"", 481, 361},           {"--size 481x361", 481, 361}, {"--size 640x480", 640, 480},
      {"--size 97x53", 97, 53}, {"--size 2x2", 2, 2},         {"--size 301x1001", 301, 1001}};
  for (const Size& s : sizes) {
    // Every round writes to the same two names, so a run also has to replace the files of the
    // round before. For 640x480 the picture is 640 x 480 and the surface 639 x 479.
    const QfRun run =
        RunQf("render " + kScene + " " + s.option + " -o " + At("p.png") + " --surface " + At("s.pgm"));
    ASSERT_EQ(run.status, 0) << s.option << ": " << run.err;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(PngSize(At("p.png"), &width, &height)) << s.option;
    EXPECT_EQ(width, s.width) << s.option;
    EXPECT_EQ(height, s.height) << s.option;
    std::ifstream pgm(At("s.pgm"), std::ios::binary);
    std::string magic;
    int w = 0;
    int h = 0;
    // Extraction skips the white space between the header's fields and stops before the pixels. If
    // the file is missing, w and h do not reach the expected sizes, which are 1 or more, and the
    // checks below fail.
    pgm >> magic >> w >> h;
    EXPECT_EQ(w, s.width - 1) << s.option;
    EXPECT_EQ(h, s.height - 1) << s.option;
  }
  // The default is today's picture, byte for byte.
  ASSERT_EQ(RunQf("render " + kScene + " --png " + At("a.png")).status, 0);
  ASSERT_EQ(RunQf("render " + kScene + " --size 481x361 -o " + At("b.png")).status, 0);
  EXPECT_EQ(ReadPng(At("a.png")), ReadPng(At("b.png")));
}

// A turntable goes once round about y from the first shown frame's angles:
// the frame after the last is the first again, in every output kind.
TEST_F(Studio, TheFrameAfterATurntablesLastIsItsFirst) {
  // The empty entry stands for a bare --turntable, whose length has to come from the spin; the
  // other two give the number of frames themselves.
  for (const char* frames : {"", "--turntable 36", "--turntable 12"}) {
    // The middle number of the spin is the turn about y: 10 degrees a frame makes 360 / 10 = 36
    // frames. The turns about x and z are there to show that they do not keep the loop from
    // closing.
    const std::string spin = std::string(frames).empty() ? "--spin 3,10,-7 --turntable" : "";
    // The option and its space are 12 characters, so substr(12) leaves just the number:
    // "--turntable 36" gives 36.
    const int count = std::string(frames).empty() ? 36 : std::stoi(std::string(frames).substr(12));
    // One frame more than a full turn is recorded, so that the frame after the last can be
    // compared: with 36 frames to a turn, frame 37 must equal frame 1.
    const std::string more = " --frames " + std::to_string(count + 1);
    const QfRun run = RunQf("render " + kScene + " " + spin + frames + more + " -o " + At("t.gif") +
                            " --png-sequence " + At("t-%03d.png"));
    ASSERT_EQ(run.status, 0) << frames << ": " << run.err;
    EXPECT_EQ(run.err, "") << frames;
    Gif gif;
    ASSERT_TRUE(ReadGif(At("t.gif"), &gif));
    ASSERT_EQ(gif.frames.size(), static_cast<size_t>(count + 1));
    EXPECT_EQ(gif.frames.back(), gif.frames.front()) << frames;
    // Without this check an animation that never moves would pass the one above.
    EXPECT_NE(gif.frames[1], gif.frames.front()) << frames;
    char last[32];
    // The sequence counts from 1, so the extra frame is number count + 1: t-037.png, or t-013.png
    // in the last round. Files of the longer rounds stay in the folder, but the one read here has
    // just been rewritten.
    std::snprintf(last, sizeof last, "t-%03d.png", count + 1);
    EXPECT_EQ(ReadPng(At(last)), ReadPng(At("t-001.png"))) << frames;
  }
}

// The same for the other animations, each read back by its own library:
// WebP exactly; a video within what its lossy coding gives back, frame N+1
// no farther from frame 1 than frame 1 is from the picture it was made of.
TEST_F(Studio, TurntablesLoopInWebpAndVideoToo) {
  const QfRun run =
      RunQf("render " + kScene + " --turntable 12 --frames 13 --fps 25 -o " + At("t.webp") + " -o " +
            At("t.mp4") + " -o " + At("t.webm") + " --png-sequence " + At("t-%02d.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  webp_reader::Decoded webp;
  ASSERT_TRUE(webp_reader::Decode(At("t.webp"), &webp));
  // In WebP a loop count of 0 means that the animation repeats without end.
  EXPECT_EQ(webp.loopCount, 0);
  const std::vector<webp_reader::Frame> frames = webp_reader::FramesByTime(webp, FrameRateQF{25, 1}, 13);
  ASSERT_EQ(frames.size(), 13U);
  EXPECT_EQ(frames[12], frames[0]);
  EXPECT_NE(frames[1], frames[0]);
  const Frame first = ReadPng(At("t-01.png"));
  // The mask drops the alpha byte, so that only red, green and blue are compared with the PNG.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(frames[0][i] & 0xffffff, first[i]) << i;

  for (const char* video : {"t.mp4", "t.webm"}) {
    video_reader::Decoded decoded;
    ASSERT_TRUE(video_reader::Decode(At(video), &decoded)) << video;
    ASSERT_EQ(decoded.frames.size(), 13U) << video;
    // The rate is compared by cross-multiplying, so 50/2 would count as 25 just as 25/1 does, and
    // nothing is rounded.
    EXPECT_EQ(decoded.frameRate.num * 1, decoded.frameRate.den * 25) << video;
    // The picture is 481 x 361: the video pads H.264's odd sides.
    const auto distance = [&](const video_reader::Frame& a, const auto& b, size_t bWidth) {
      // The distance is the largest difference in any one colour channel of any pixel, not an
      // average, so one bad spot is enough to raise it. Only the 481 x 361 picture is visited;
      // padding to the right or below is left out.
      int worst = 0;
      for (int y = 0; y < 361; ++y) {
        for (int x = 0; x < 481; ++x) {
          // Each image is stepped through by its own row length. The decoded video may be wider
          // than 481, and using one width for both would shift every row after the first.
          const uint32_t p = a[static_cast<size_t>(y) * decoded.width + x];
          const uint32_t q = b[static_cast<size_t>(y) * bWidth + x];
          // The shifts pick out the three colour bytes one at a time. For 0x102030 against
          // 0x0e2630 the differences are 2, 6 and 0, so this pixel counts as 6.
          for (const int shift : {0, 8, 16})
            worst = std::max(
                worst, std::abs(static_cast<int>(p >> shift & 0xff) - static_cast<int>(q >> shift & 0xff)));
        }
      }
      return worst;
    };
    // This is what the coding alone costs: the video's first frame against the PNG of the same
    // frame. It sets the allowance for the loop, but never below 8: a loss of 3 allows 8, a loss
    // of 20 allows 20.
    const int made = distance(decoded.frames[0], first, 481);
    EXPECT_LE(distance(decoded.frames[12], decoded.frames[0], decoded.width), std::max(made, 8)) << video;
  }
}

// With a transparent background, exactly the pixels the scene does not
// cover are transparent, and the others are the picture's own.
TEST_F(Studio, ATransparentBackgroundIsWhereTheSceneIsNot) {
  ASSERT_EQ(
      RunQf("render " + kScene + " --turns 0 --redraw -o " + At("opaque.png") + " --surface " + At("s.pgm"))
          .status,
      0);
  ASSERT_EQ(RunQf("render " + kScene + " --turns 0 --redraw --transparent -o " + At("clear.png")).status, 0);
  std::ifstream pgm(At("s.pgm"), std::ios::binary);
  std::string header;
  // The PGM header is three lines: the magic, the size and the largest value. Reading them off
  // leaves the stream at the first pixel, and the raw iterator that follows keeps index bytes that
  // happen to be white space.
  for (int lines = 0; lines < 3; ++lines) std::getline(pgm, header);
  const std::string surface((std::istreambuf_iterator<char>(pgm)), std::istreambuf_iterator<char>());
  const std::vector<uint32_t> clear = ReadPngWords(At("clear.png"));
  const Frame opaque = ReadPng(At("opaque.png"));
  ASSERT_EQ(clear.size(), opaque.size());
  for (size_t y = 0; y < 361; ++y) {
    for (size_t x = 0; x < 481; ++x) {
      // The surface is 480 x 360 and the picture 481 x 361, so the last column and row have no
      // surface pixel and count as background. The bounds are tested first because they also keep
      // the index inside the string. The cast matters where char is signed: index 255 would
      // otherwise read as -1.
      const bool scene = x < 480 && y < 360 && static_cast<uint8_t>(surface[y * 480 + x]) != 255;
      const uint32_t pixel = clear[y * 481 + x];
      ASSERT_EQ(pixel >> 24, scene ? 255U : 0U) << x << ", " << y;
      // Under a transparent pixel only the alpha is fixed; the colour stored there is not
      // compared.
      if (scene) {
        ASSERT_EQ(pixel & 0xffffff, opaque[y * 481 + x]) << x << ", " << y;
      }
    }
  }
  // A sequence's frame is that picture too.
  ASSERT_EQ(RunQf("render " + kScene + " --turns 1 --transparent -o " + At("one.png")).status, 0);
  ASSERT_EQ(RunQf("render " + kScene + " --turns 1 --transparent --frames 1 --png-sequence " + At("f-%d.png"))
                .status,
            0);
  // The words are compared with their alpha, so a sequence that lost its transparency would fail
  // here.
  EXPECT_EQ(ReadPngWords(At("f-1.png")), ReadPngWords(At("one.png")));
}

// A sprite sheet holds the frames in its cells, row after row, and its JSON
// names each cell.
TEST_F(Studio, ASpriteSheetHoldsTheFramesInItsCells) {
  // No --frames is given: the 3 x 2 cells set the number, and the sequence written by the same run
  // supplies six separate frames to compare with.
  const QfRun run = RunQf("render " + kScene + " --size 60x40 --sheet 3x2 -o " + At("sheet.png") +
                          " --png-sequence " + At("f-%d.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame sheet = ReadPng(At("sheet.png"));
  ASSERT_EQ(sheet.size(), 180U * 80U);
  for (int k = 0; k < 6; ++k) {
    const Frame frame = ReadPng(At("f-" + std::to_string(k + 1) + ".png"));
    ASSERT_EQ(frame.size(), 60U * 40U);
    for (size_t y = 0; y < 40; ++y) {
      for (size_t x = 0; x < 60; ++x) {
        // Cells fill from left to right, then down. Frame k = 4 is in column 1 of row 1, so its
        // pixel (5, 2) is at (2 + 40) * 180 + 5 + 60 = 7625 on the sheet and at 2 * 60 + 5 = 125
        // in its own file.
        ASSERT_EQ(sheet[(y + 40 * (k / 3)) * 180 + x + 60 * (k % 3)], frame[y * 60 + x])
            << k << ": " << x << ", " << y;
      }
    }
  }
  // No option asks for the JSON; it takes the sheet's name with the extension changed.
  std::ifstream json(At("sheet.json"));
  const std::string text((std::istreambuf_iterator<char>(json)), std::istreambuf_iterator<char>());
  // This is the last cell, k = 5: column 2 and row 1, so x is 2 * 60 and y is 1 * 40.
  EXPECT_NE(text.find("\"frame\": {\"x\": 120, \"y\": 40, \"w\": 60, \"h\": 40}"), std::string::npos) << text;
}

// Scaled up, each pixel of the picture is an N x N square.
TEST_F(Studio, UpscaledPicturesAreSharpSquares) {
  ASSERT_EQ(RunQf("render " + kScene + " --size 97x53 -o " + At("one.png")).status, 0);
  ASSERT_EQ(RunQf("render " + kScene + " --size 97x53 --upscale 3 -o " + At("three.png")).status, 0);
  const Frame one = ReadPng(At("one.png"));
  const Frame three = ReadPng(At("three.png"));
  ASSERT_EQ(three.size(), one.size() * 9);
  for (size_t y = 0; y < 53 * 3; ++y) {
    // Whole-number division maps each square back to its source pixel. At (4, 5) the large
    // picture's index is 5 * 291 + 4 = 1459, and the source is pixel (1, 1), index 98.
    for (size_t x = 0; x < 97 * 3; ++x)
      ASSERT_EQ(three[y * 97 * 3 + x], one[(y / 3) * 97 + x / 3]) << x << ", " << y;
  }
}

// -o writes what its extension names: the same bytes as --png and --gif.
TEST_F(Studio, OutputsAreChosenByTheirNames) {
  ASSERT_EQ(RunQf("render " + kScene + " --frames 3 -o " + At("a.png") + " -o " + At("a.gif")).status, 0);
  ASSERT_EQ(RunQf("render " + kScene + " --frames 3 --png " + At("b.png") + " --gif " + At("b.gif")).status,
            0);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The files are compared as raw bytes, not as decoded pixels, so the two ways of naming an
  // output must lead to exactly the same encoding.
  EXPECT_EQ(bytes(At("a.png")), bytes(At("b.png")));
  EXPECT_EQ(bytes(At("a.gif")), bytes(At("b.gif")));
  // A capital extension is the same kind.
  ASSERT_EQ(RunQf("render " + kScene + " -o " + At("c.PNG")).status, 0);
  // This run has no --frames while a.png came from one with three, so the check also holds that
  // the number of frames leaves the still picture alone.
  EXPECT_EQ(bytes(At("c.PNG")), bytes(At("a.png")));
}

// The outputs of one run go in place together: one that cannot be written
// leaves the others unwritten.
TEST_F(Studio, ARunWritesAllItsOutputsOrNone) {
  // The folder "missing" does not exist, so the surface cannot be written, though the PNG and the
  // GIF could be.
  const QfRun run = RunQf("render " + kScene + " --png " + At("a.png") + " --gif " + At("a.gif") +
                          " --frames 2 --surface " + At("missing/b.pgm"));
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(At("a.png")));
  EXPECT_FALSE(fs::exists(At("a.gif")));
  EXPECT_TRUE(fs::is_empty(folder_)) << "no temporary file is left";
}

// A palette of 256 colours shows index i as its colour i; one of fewer
// shows only its own colours, and the background's.
TEST_F(Studio, APaletteShowsEveryIndexInItsColors) {
  std::vector<uint32_t> colors;
  std::string list;
  for (uint32_t i = 0; i < 256; ++i) {
    // The product wraps at 32 bits and its upper 24 bits become the colour: index 1 gives 0x9e3779
    // and index 2 gives 0x3c6ef3. Neighbouring indices get clearly different colours, so a lookup
    // that is off by one cannot pass.
    colors.push_back((i * 2654435761u) >> 8 & 0xffffff);
    char word[16];
    // Eight colours go on a line with commas between them, so the reader has to accept both
    // separators. The longest word is 9 characters and fits the buffer with its end mark.
    std::snprintf(word, sizeof word, "#%06x%s", colors.back(), i % 8 == 7 ? "\n" : ", ");
    list += word;
  }
  // The unnamed stream closes at the end of this statement, so the list is complete on disk before
  // qf reads it.
  std::ofstream(At("all.txt")) << list;
  // Redrawn, every pixel the surface draws is on the picture.
  const QfRun run =
      RunQf("render " + kScene + " --palette " + At("all.txt") +
            " --background-color black --turns 0 --redraw -o " + At("p.png") + " --surface " + At("s.pgm"));
  ASSERT_EQ(run.status, 0) << run.err;
  const Frame picture = ReadPng(At("p.png"));
  std::ifstream pgm(At("s.pgm"), std::ios::binary);
  std::string header;
  for (int lines = 0; lines < 3; ++lines) std::getline(pgm, header);
  const std::string surface((std::istreambuf_iterator<char>(pgm)), std::istreambuf_iterator<char>());
  ASSERT_EQ(surface.size(), 480U * 360U);
  int drawn = 0;
  for (size_t y = 0; y < 360; ++y) {
    for (size_t x = 0; x < 480; ++x) {
      const auto index = static_cast<uint8_t>(surface[y * 480 + x]);
      drawn += index != 255;
      // Index 255 shows the black background, not the list's last colour. The picture's rows are
      // 481 long and the surface's 480, hence the two different strides.
      ASSERT_EQ(picture[y * 481 + x], index == 255 ? 0U : colors[index]) << x << ", " << y;
    }
  }
  // An empty surface would satisfy the loop with background alone; this makes sure that the scene
  // was really drawn.
  EXPECT_GT(drawn, 1000);

  ASSERT_EQ(
      RunQf("render " + kScene + " --palette green4 --background-color '#123456' -o " + At("g.png")).status,
      0);
  // The last entry is the background asked for on the command line; the other four are the
  // palette's own.
  const std::vector<uint32_t> allowed = {0x0f380f, 0x306230, 0x8bac0f, 0x9bbc0f, 0x123456};
  std::vector<uint32_t> seen;
  for (const uint32_t pixel : ReadPng(At("g.png")))
    if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
  for (const uint32_t pixel : seen)
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), pixel), allowed.end()) << pixel;
  EXPECT_GE(seen.size(), 3U);
}

// A palette given as its colours is the palette of a file that lists them;
// a palette file is an input of the run, which no output may replace.
TEST_F(Studio, APaletteIsItsColoursOrAFileNoOutputReplaces) {
  std::ofstream(At("two.txt")) << "#000000\n#ffffff\n";
  ASSERT_EQ(RunQf("render " + kScene + " --palette " + At("two.txt") + " -o " + At("file.png")).status, 0);
  // The quotes are needed: a # at the start of a word begins a shell comment, which would swallow
  // the colours and the -o after them. The variable ends in an underscore because inline is a
  // keyword.
  const QfRun inline_ = RunQf("render " + kScene + " --palette '#000000,#ffffff' -o " + At("inline.png"));
  ASSERT_EQ(inline_.status, 0) << inline_.err;
  EXPECT_EQ(ReadPng(At("inline.png")), ReadPng(At("file.png")));

  std::ofstream(At("t.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  std::ofstream(At("grey.png")).close();
  // The texture command below only needs a PNG it can read. Despite its name the file holds a
  // small rendering, which replaces the empty file made above.
  ASSERT_EQ(RunQf("render --size 4x4 -o " + At("grey.png")).status, 0);
  const std::string list = At("two.txt");
  // Each command names the palette file as its output too. The render uses --png because -o would
  // refuse the .txt extension before the palette came into question.
  for (const std::string& command : {"render " + kScene + " --palette " + list + " --png " + list,
                                     "import " + At("t.obj") + " --palette " + list + " -o " + list,
                                     "texture " + At("grey.png") + " --palette " + list + " -o " + list}) {
    const QfRun run = RunQf(command);
    EXPECT_EQ(run.status, 2) << command;
    // The words between the two searched parts name the kind of output and differ from command to
    // command, so they are left open.
    EXPECT_NE(run.err.find(list + ": the "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" would replace the palette, an input of this run; nothing is written"),
              std::string::npos)
        << run.err;
    std::ifstream in(list);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "#000000\n#ffffff\n")
        << command;
  }
}

// Colours between a palette's come out as each method says: qf texture of
// a mid grey into the two colours of mono is one of them alone without
// dithering, and both of them, in an 8 x 8 pattern when ordered, with
// dithering. An import into a palette, shown in it, holds its colours
// alone.
TEST_F(Studio, DitheringChoosesAmongThePalettesColors) {
  // A BRect includes its right and bottom edges, so 0 to 31 is 32 pixels each way.
  BBitmap grey(BRect(0, 0, 31, 31), B_RGB32);
  std::fill_n(static_cast<uint32_t*>(grey.Bits()), 32 * 32, 0xff808080u);
  std::string error;
  ASSERT_TRUE(WritePng(grey, At("grey.png").c_str(), &error)) << error;
  PaletteQF mono;
  ASSERT_TRUE(BuiltInPalette("mono", &mono));
  // The texture file holds palette indices, and this table turns each into the colour it is shown
  // as. Comparing colours keeps the test free of which indices stand for black and white.
  const std::array<uint32_t, 256> shown = DisplayMap(mono);
  std::map<std::string, std::string> texels;
  for (const char* method : {"none", "floyd-steinberg", "ordered"}) {
    const QfRun run =
        RunQf("texture " + At("grey.png") + " -o " + At("t.raw") + " --palette mono --dither " + method);
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(At("t.raw"), std::ios::binary);
    texels[method] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The raw texture is one byte per texel with no header, 1024 bytes here.
    ASSERT_EQ(texels[method].size(), 32U * 32U) << method;
    std::set<uint32_t> colors;
    for (const char t : texels[method]) colors.insert(shown[static_cast<uint8_t>(t)] & 0xffffff);
    const std::set<uint32_t> both = {0x000000, 0xffffff};
    // Which of the two colours the grey becomes is left open; it only has to be the same one
    // everywhere.
    if (std::string(method) == "none") {
      EXPECT_EQ(colors.size(), 1U);
    } else {
      EXPECT_EQ(colors, both) << method;
    }
  }
  const std::string& ordered = texels["ordered"];
  // Each texel is compared with the one 8 columns to the right in the matching row of the first
  // eight, so the pattern must repeat both ways. Texel (3, 10) is held against (11, 2). x stops at
  // 23 so that x + 8 stays within the row.
  for (size_t y = 0; y < 32; ++y)
    for (size_t x = 0; x < 24; ++x)
      ASSERT_EQ(ordered[y * 32 + x], ordered[(y % 8) * 32 + x + 8]) << x << ", " << y;
  // Both methods give the same two colours, so only the arrangement can show that they are
  // different methods.
  EXPECT_NE(texels["floyd-steinberg"], ordered);
  EXPECT_EQ(RunQf("texture " + At("grey.png") + " -o " + At("n.raw") + " --palette mono --no-dither").status,
            0);
  std::ifstream none(At("n.raw"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(none)), std::istreambuf_iterator<char>()),
            texels["none"]);

  // The mesh is a closed tetrahedron: four corners and four triangles.
  std::ofstream(At("t.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
  QfRun run = RunQf("import " + At("t.obj") + " -o " + At("t.qfa") + " --palette green4");
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunQf("render " + At("t.qfa") + " --palette green4 --background-color '#123456' -o " + At("t.png"));
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<uint32_t> seen;
  for (const uint32_t pixel : ReadPng(At("t.png"))) seen.insert(pixel);
  const std::set<uint32_t> allowed = {0x0f380f, 0x306230, 0x8bac0f, 0x9bbc0f, 0x123456};
  for (const uint32_t pixel : seen) EXPECT_EQ(allowed.count(pixel), 1U) << std::hex << pixel;
  EXPECT_GE(seen.size(), 2U);  // the background and the scene
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct Refusal {
  const char* name;
  const char* arguments;
  const char* message;  // the first line of standard error
};

// These cases need no scratch folder: each command is expected to be refused before it writes, so
// their outputs are bare names such as x.png.
class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithItsReasonAndExitTwo) {
  const QfRun run = RunQf(GetParam().arguments);
  EXPECT_EQ(run.status, 2);
  // Only the first line is held, without its line end; if there is no line end, find gives npos
  // and the whole text is compared. Anything qf prints after that line is ignored.
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')), GetParam().message);
}

// Several rows sit just past a limit: 16384x16384 has sides that are allowed but 268435456 pixels,
// 1025 times 16 is 16400, and a 2x2 sheet has 4 cells for 5 frames. Adjacent literals join into
// one string, so a message split over source lines is still a single line of output and a change
// in qf's wording must be matched here exactly.
const Refusal kRefusals[] = {
    {"SizeOneSide", "render --size 640 -o x.png",
     "qf render: --size: \"640\" is not WIDTHxHEIGHT: two whole numbers from 2 to 16384, at most 67108864 "
     "pixels "
     "in all"},
    {"SizeTooSmall", "render --size 1x100 -o x.png",
     "qf render: --size: \"1x100\" is not WIDTHxHEIGHT: two whole numbers from 2 to 16384, at most 67108864 "
     "pixels in all"},
    {"SizePastABitmap", "render --size 16385x100 -o x.png",
     "qf render: --size: \"16385x100\" is not WIDTHxHEIGHT: two whole numbers from 2 to 16384, at most "
     "67108864 pixels in all"},
    {"SizeTooManyPixels", "render --size 16384x16384 -o x.png",
     "qf render: --size: \"16384x16384\" is not WIDTHxHEIGHT: two whole numbers from 2 to 16384, at most "
     "67108864 pixels in all"},
    {"SizeNotNumbers", "render --size axb -o x.png",
     "qf render: --size: \"axb\" is not WIDTHxHEIGHT: two whole numbers from 2 to 16384, at most 67108864 "
     "pixels "
     "in all"},
    {"ViewTwoAngles", "render --view 10,20 -o x.png",
     "qf render: --view: \"10,20\" is not three whole degrees YAW,PITCH,ROLL in -359..359"},
    {"ViewPast359", "render --view 10,20,400 -o x.png",
     "qf render: --view: \"10,20,400\" is not three whole degrees YAW,PITCH,ROLL in -359..359"},
    {"ZoomZero", "render --zoom 0 -o x.png", "qf render: --zoom: \"0\" is not a number from 0.001 to 1000"},
    {"PaletteEmpty", "render --palette '' -o x.png",
     "qf render: --palette: is empty: give a palette's name, its colours or a file"},
    {"TurnEmpty", "render --turn '' -o x.png", "qf render: --turn: is empty: give a lattice's name"},
    {"ZoomNan", "render --zoom nan -o x.png",
     "qf render: --zoom: \"nan\" is not a number from 0.001 to 1000"},
    {"TurntableNotADivisor", "render --turntable 7 -o x.gif",
     "qf render: --turntable: 7 frames do not go round in whole degrees; N must be one of 1, 2, 3, 4, 5, 6, "
     "8, "
     "9, 10, 12, 15, 18, 20, 24, 30, 36, 40, 45, 60, 72, 90, 120, 180, 360"},
    {"TurntablePast360", "render --turntable 400 -o x.gif",
     "qf render: --turntable: 400 is out of range: it must be 0 to 360"},
    {"TurntableSpinOfNoDivisor", "render --spin 0,7,0 --turntable -o x.gif",
     "qf render: --turntable: the spin's 7 degrees about y do not go round in whole frames; give --turntable "
     "N "
     "with N one of 1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 15, 18, 20, 24, 30, 36, 40, 45, 60, 72, 90, 120, 180, "
     "360"},
    {"TurntableSpinOfNothing", "render --spin 1,0,1 --turntable -o x.gif",
     "qf render: --turntable: the spin turns nothing about y; give the frames (--turntable N) or a spin "
     "about y"},
    {"TurntableWithoutAnimation", "render --turntable -o x.png",
     "qf render: --turntable: give an animation to record it in (-o FILE.gif, --png-sequence)"},
    {"FpsZero", "render --fps 0 -o x.gif", "qf render: --fps: 0 is out of range: it must be 1 to 100"},
    {"UpscalePast16", "render --upscale 17 -o x.png",
     "qf render: --upscale: 17 is out of range: it must be 1 to 16"},
    {"UpscalePastABitmap", "render --size 1025x100 --upscale 16 -o x.png",
     "qf render: --upscale: 16 times 1025x100 is 16400x1600, past the largest picture: 16384 a side, "
     "67108864 pixels in all"},
    {"UnknownExtension", "render -o x.jpg",
     "qf render: x.jpg: cannot write this kind of file; -o writes .png, .gif, .webp, .mp4, .webm (--png "
     "writes a "
     "PNG whatever its name)"},
    {"GifPast50Fps", "render --fps 60 -o x.gif",
     "qf render: x.gif: a GIF shows at most 50 frames a second: players show frames shorter than 2 "
     "centiseconds "
     "for 10"},
    {"SheetWithoutPng", "render --sheet 2x2 -o x.gif",
     "qf render: --sheet: give the sheet's name with -o FILE.png"},
    {"SheetNotCells", "render --sheet 2 -o x.png",
     "qf render: --sheet: \"2\" is not COLUMNSxROWS, each 1 to 1000"},
    {"SheetTooSmall", "render --sheet 2x2 --frames 5 -o x.png",
     "qf render: --sheet: 2x2 holds 4 frames, not 5: give --frames or a larger sheet"},
    {"PaletteNeitherNameNorFile", "render --palette nosuch -o x.png",
     "qf render: --palette: nosuch: No such file or directory; it is no palette's name either (mono, grey4, "
     "green4, amber4, rgb8, cga16)"},
    {"PaletteNotColors", "render --palette " QF_ASSETS "/circumvent.qfa -o x.png",
     "qf render: --palette: " QF_ASSETS "/circumvent.qfa: line 1: \"Lattice:\" is not a colour #rrggbb"},
    {"NothingToWrite", "render " QF_ASSETS "/circumvent.qfa",
     "qf render: nothing to write: give -o FILE (.png, .gif, .webp, .mp4, .webm), --png, --gif, "
     "--png-sequence, "
     "--surface or --bounds"},
    {"ImportDitherUnknown", "import m.obj --dither halftone",
     "qf import: --dither: halftone not in {none,floyd-steinberg,ordered}"},
    {"ImportPaletteNeitherNameNorFile", "import m.obj --palette nosuch",
     "qf import: --palette: nosuch: No such file or directory; it is no palette's name either (mono, grey4, "
     "green4, amber4, rgb8, cga16)"},
    {"TexturePaletteNotColors",
     "texture " QF_ASSETS "/OxbelKiosk.jpeg -o t.raw --palette " QF_ASSETS "/circumvent.qfa",
     "qf texture: --palette: " QF_ASSETS "/circumvent.qfa: line 1: \"Lattice:\" is not a colour #rrggbb"},
};

// The empty first argument leaves out the prefix, so a case is listed as
// Refused.WithItsReasonAndExitTwo/SizeOneSide and can be run alone by that name.
INSTANTIATE_TEST_SUITE_P(, Refused, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
