// SPDX-License-Identifier: MIT
// The C++ API as a program uses it: pictures into the caller's memory at
// any stride and the same as owned images, options refused with their
// names, and four threads rendering one scene at once as one thread does
// (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "quillfen/quillfen.h"

namespace {

const std::string kDemo = QF_ASSETS "/circumvent.qfa";

quillfen::Options Small(int turns) {
  quillfen::Options options;
  options.width = 120;
  options.height = 90;
  options.turns = turns;
  return options;
}

TEST(Library, PicturesGoIntoTheCallersMemoryAtItsStride) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  for (const quillfen::PixelFormat format :
       {quillfen::PixelFormat::kRgb, quillfen::PixelFormat::kRgba, quillfen::PixelFormat::kIndexed}) {
    const quillfen::Image owned = scene.Render(Small(4), format);
    const int bytes = quillfen::BytesPerPixel(format);
    const std::ptrdiff_t stride = owned.Width() * bytes + 13;
    std::vector<uint8_t> memory(static_cast<size_t>(stride) * owned.Height(), 0xa5);
    scene.Render(Small(4), {memory.data(), owned.Width(), owned.Height(), stride, format});
    for (int32_t y = 0; y < owned.Height(); ++y) {
      ASSERT_EQ(std::memcmp(memory.data() + y * stride, owned.Data() + y * owned.Stride(),
                            static_cast<size_t>(owned.Stride())),
                0)
          << "row " << y << " of format " << bytes;
      EXPECT_EQ(memory[static_cast<size_t>(y * stride + owned.Stride())], 0xa5)
          << "the padding is left alone";
    }
  }
}

TEST(Library, MemoryOfAnotherSizeAndOptionsOutOfRangeAreRefused) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  std::vector<uint8_t> memory(100 * 100 * 3);
  EXPECT_THROW(scene.Render(Small(2), {memory.data(), 100, 100, 300, quillfen::PixelFormat::kRgb}),
               quillfen::Error);
  struct Case {
    void (*spoil)(quillfen::Options&);
    const char* message;
  };
  const Case cases[] = {
      {[](quillfen::Options& o) {
         o.spin = {360, 0, 0};
       },
       "spin: 360,0,0 is not three whole degrees"},
      {[](quillfen::Options& o) { o.zoom = 0; }, "zoom: 0 is not a number from 0.001 to 1000"},
      {[](quillfen::Options& o) { o.threads = 0; }, "threads: 0 is not 1 to 64"},
      {[](quillfen::Options& o) { o.paletteColors.assign(257, 0); }, "palette: 257 colours"},
  };
  for (const Case& c : cases) {
    quillfen::Options options = Small(2);
    c.spoil(options);
    try {
      scene.Render(options);
      ADD_FAILURE() << c.message;
    } catch (const quillfen::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(LibraryThreads, FourThreadsRenderOneSceneAsOneThreadDoes) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  const int turns[] = {2, 5, 11, 23};
  std::vector<quillfen::Image> alone;
  for (const int t : turns) alone.push_back(scene.Render(Small(t)));
  std::vector<quillfen::Image> together(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { together[i] = scene.Render(Small(turns[i])); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(alone[i].Data(), together[i].Data(), alone[i].Size()), 0) << "turns " << turns[i];
}

}  // namespace
