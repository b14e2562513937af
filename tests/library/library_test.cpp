// SPDX-License-Identifier: MIT
// The C++ API as a program uses it: pictures into the caller's memory at
// any stride and the same as owned images, options refused with their
// names, and four threads rendering one scene at once as one thread does
// (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "quillfen/quillfen.h"

namespace {

// Renders a demo scene through the public quillfen API and checks both the pixels and the errors
// that come back. Small supplies options for a little picture, and each comparison then varies one
// thing, such as the target memory, the thread count or the number of calling threads. Pictures
// are compared byte for byte, while refusals are caught as quillfen::Error and mostly checked by
// their text. The later tests cover moved-from scenes and views, and one const Scene shared by
// four threads.
const std::string kDemo = QF_ASSETS "/circumvent.qfa";

// Every other option keeps its default, so threads stays at 0 unless the caller changes it.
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
    // Thirteen spare bytes follow each row. For kRgb, at 3 bytes a pixel, a row takes 360 bytes
    // and the stride is 373, so a renderer that packed its rows would go wrong from row 1 on.
    const std::ptrdiff_t stride = owned.Width() * bytes + 13;
    std::vector<uint8_t> memory(static_cast<size_t>(stride) * owned.Height(), 0xa5);
    scene.Render(Small(4), {memory.data(), owned.Width(), owned.Height(), stride, format});
    for (int32_t y = 0; y < owned.Height(); ++y) {
      ASSERT_EQ(std::memcmp(memory.data() + y * stride, owned.Data() + y * owned.Stride(),
                            static_cast<size_t>(owned.Stride())),
                0)
          << "row " << y << " of format " << bytes;
      // This is the first byte after the row's pixels, the one an overlong write would hit first;
      // it must still hold the fill value.
      EXPECT_EQ(memory[static_cast<size_t>(y * stride + owned.Stride())], 0xa5)
          << "the padding is left alone";
    }
  }
}

TEST(Library, MemoryOfAnotherSizeAndOptionsOutOfRangeAreRefused) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  std::vector<uint8_t> memory(100 * 100 * 3);
  // This memory is consistent in itself, since 100 pixels of 3 bytes make a stride of 300. It is
  // refused because the options ask for 120 x 90.
  EXPECT_THROW(scene.Render(Small(2), {memory.data(), 100, 100, 300, quillfen::PixelFormat::kRgb}),
               quillfen::Error);
  struct Case {
    // Each function spoils one option of a set that is otherwise the same, so the error can be
    // traced to that option.
    void (*spoil)(quillfen::Options&);
    const char* message;
  };
  const Case cases[] = {
      {[](quillfen::Options& o) {
         o.spin = {360, 0, 0};
       },
       "spin: 360,0,0 is not three whole degrees"},
      {[](quillfen::Options& o) { o.zoom = 0; }, "zoom: 0 is not a number from 0.001 to 1000"},
      {[](quillfen::Options& o) { o.threads = 65; }, "threads: 65 is not 0 to 64"},
      {[](quillfen::Options& o) { o.threads = -1; }, "threads: -1 is not 0 to 64"},
      {[](quillfen::Options& o) { o.placement = static_cast<quillfen::Placement>(7); },
       "placement: 7 is not kFitted, kStartUp or kDemo"},
      {[](quillfen::Options& o) { o.paletteColors.assign(257, 0); }, "palette: 257 colours"},
  };
  for (const Case& c : cases) {
    quillfen::Options options = Small(2);
    c.spoil(options);
    try {
      scene.Render(options);
      ADD_FAILURE() << c.message;
    } catch (const quillfen::Error& e) {
      // Searching backwards from position 0 can match only at the start: the message must begin
      // with the expected text but may go on after it.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// Each fault of the memory named: the old message spoke of sizes when the
// sizes were right.
TEST(Library, MemoryThatCannotTakeThePictureIsRefusedForWhatIsWrong) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  // Large enough for the 481 x 361 picture that the scene's defaults ask for, at 3 bytes a pixel.
  std::vector<uint8_t> memory(481 * 361 * 3);
  struct Case {
    quillfen::Pixels target;
    const char* message;
  };
  // Each case has one fault. A row needs 481 * 3 = 1443 bytes, so a stride of 10 is too short,
  // while -1443 has the right length and is refused for its sign alone.
  const Case cases[] = {
      {{nullptr, 481, 361, 481 * 3, quillfen::PixelFormat::kRgb}, "the memory given is null"},
      {{memory.data(), 481, 361, 10, quillfen::PixelFormat::kRgb},
       "the memory's stride is 10 bytes, less than a row's 1443"},
      {{memory.data(), 481, 361, -1443, quillfen::PixelFormat::kRgb},
       "the memory's stride is -1443: a negative stride is not taken"},
      {{memory.data(), 100, 100, 300, quillfen::PixelFormat::kRgb},
       "the memory given holds 100 x 100 pixels, the picture 481 x 361"},
      {{memory.data(), 481, 361, 481 * 3, static_cast<quillfen::PixelFormat>(9)},
       "format: 9 is not kRgb, kRgba or kIndexed"},
  };
  for (const Case& c : cases) {
    try {
      scene.Render(scene.Defaults(), c.target);
      ADD_FAILURE() << c.message;
    } catch (const quillfen::Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Library, ValuesOutsideTheirTypesAreRefusedByName) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  // Returns a text of its own when nothing is thrown, so a missing refusal shows up as a mismatch
  // instead of passing unnoticed.
  const auto message = [](auto call) -> std::string {
    try {
      call();
    } catch (const quillfen::Error& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { scene.Render(Small(2), static_cast<quillfen::PixelFormat>(9)); }),
            "format: 9 is not kRgb, kRgba or kIndexed");
  EXPECT_EQ(message([] { quillfen::Image(-1, -1, quillfen::PixelFormat::kRgb); }),
            "image: -1 x -1 pixels; a side is 0 or more");
  quillfen::ImportOptions import;
  import.maxTriangles = -1;
  EXPECT_EQ(message([&] { quillfen::Scene::Import(kDemo, import); }), "max triangles: -1 is below 0");
  EXPECT_EQ(
      message([] { quillfen::ParseColor("navyblue"); }).rfind("background color: \"navyblue\" is not", 0),
      0u);
}

TEST(Library, ColoursAreTakenByNameAsQfRenderTakesThem) {
  EXPECT_EQ(quillfen::ParseColor("navy"), 0x000080u);
  EXPECT_EQ(quillfen::ParseColor("Grey"), 0x808080u);
  // Compared with the default option rather than a fixed number, so the two must stay in step if
  // the default background changes.
  EXPECT_EQ(quillfen::ParseColor("plain"), quillfen::Options().backgroundColor);
  EXPECT_EQ(quillfen::ParseColor("#102030"), 0x102030u);
}

// Threads left to the rule (0, the default) draw the bytes one thread does.
TEST(Library, ThreadsLeftToTheRuleDrawTheSameBytes) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  quillfen::Options one = Small(5);
  // The two renders differ only in this option, 1 against the default 0, so differing bytes would
  // point to how the work is divided.
  one.threads = 1;
  const quillfen::Image alone = scene.Render(one);
  const quillfen::Image ruled = scene.Render(Small(5));
  EXPECT_EQ(quillfen::Options().threads, 0);
  EXPECT_EQ(std::memcmp(alone.Data(), ruled.Data(), alone.Size()), 0);
}

TEST(Library, ScenesAndViewsMovedFromSaySo) {
  quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  const quillfen::Scene taken = std::move(scene);
  EXPECT_THROW(scene.Render(), quillfen::Error);
  EXPECT_THROW(scene.Name(), quillfen::Error);
  // The braces matter: with parentheses this statement would declare a new variable called scene
  // instead of building a View from the existing one.
  EXPECT_THROW(quillfen::View{scene}, quillfen::Error);
  quillfen::View view(taken, Small(2));
  const quillfen::View kept = std::move(view);
  try {
    view.Turn();
    ADD_FAILURE() << "a view moved from turned";
  } catch (const quillfen::Error& e) {
    EXPECT_STREQ(e.what(), "the view was moved from");
  }
  EXPECT_THROW(view.Picture(), quillfen::Error);
  EXPECT_EQ(kept.Width(), 120);
  // taken is const, so this is a copy and leaves taken usable; the name that comes back is the
  // path the scene was opened with.
  scene = taken;  // assigned to, it is a scene again
  EXPECT_EQ(scene.Name(), kDemo);
}

TEST(LibraryThreads, FourThreadsRenderOneSceneAsOneThreadDoes) {
  const quillfen::Scene scene = quillfen::Scene::Open(kDemo);
  const int turns[] = {2, 5, 11, 23};
  std::vector<quillfen::Image> alone;
  // These reference pictures are made one call after another. Small leaves threads at 0, so a
  // render may still use several threads of its own.
  for (const int t : turns) alone.push_back(scene.Render(Small(t)));
  // Sized before the threads start, so each one assigns to its own element and the vector never
  // grows under them. The loop index is captured by value because it changes while they run.
  std::vector<quillfen::Image> together(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { together[i] = scene.Render(Small(turns[i])); });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(alone[i].Data(), together[i].Data(), alone[i].Size()), 0) << "turns " << turns[i];
}

}  // namespace
