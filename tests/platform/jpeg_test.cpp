// SPDX-License-Identifier: MIT
// Decoding JPEG images into B_RGB32 bitmaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/translation/translation_utils.h"
#include "support/pixels.h"

namespace {

// Tests run in the tests folder.
std::string Fixture(const char* name) {
  return std::string("platform/data/") + name;
}

TEST(Jpeg, DecodesToExactDimensionsAsOpaqueRgb32) {
  std::unique_ptr<BBitmap> bitmap(
      BTranslationUtils::GetBitmap(Fixture("gradient_37x23.jpeg").c_str(), nullptr));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
  EXPECT_EQ(bitmap->Bounds().left, 0);
  EXPECT_EQ(bitmap->Bounds().top, 0);
  EXPECT_EQ(bitmap->Bounds().right, 36);
  EXPECT_EQ(bitmap->Bounds().bottom, 22);
  EXPECT_EQ(bitmap->BytesPerRow(), 37 * 4);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) ASSERT_EQ(Pixel32(*bitmap, x, y) >> 24, 255u) << x << ", " << y;
  }
  // Red at the top, blue at the bottom: the channels land in their bytes.
  const uint32_t top = Pixel32(*bitmap, 18, 0);
  const uint32_t bottom = Pixel32(*bitmap, 18, 22);
  EXPECT_GT((top >> 16) & 0xff, 200u);
  EXPECT_LT(top & 0xff, 60u);
  EXPECT_GT(bottom & 0xff, 200u);
  EXPECT_LT((bottom >> 16) & 0xff, 60u);
}

TEST(Jpeg, GreyImageBecomesRgb) {
  std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(Fixture("grey_8x8.jpeg").c_str(), nullptr));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Bounds().right, 7);
  EXPECT_EQ(bitmap->Bounds().bottom, 7);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel32(*bitmap, x, y), 0xff808080u) << x << ", " << y;
  }
}

TEST(Jpeg, WhatCannotBeDecodedGivesNull) {
  const char* names[] = {"text.jpeg", "missing.jpeg"};
  for (const char* name : names)
    EXPECT_EQ(BTranslationUtils::GetBitmap(Fixture(name).c_str(), nullptr), nullptr) << name;
  EXPECT_EQ(BTranslationUtils::GetBitmap(nullptr, nullptr), nullptr);
}

// A file cut short is refused, as a cut PNG is, rather than decoded with
// the rest of the picture grey.
TEST(Jpeg, TruncatedImageIsRefusedAsDamaged) {
  std::string error;
  EXPECT_EQ(ReadImageFile(Fixture("truncated.jpeg").c_str(), 1 << 20, 1 << 20, &error), nullptr);
  EXPECT_EQ(error, "the JPEG image is damaged: the file ends inside the image");
  EXPECT_EQ(BTranslationUtils::GetBitmap(Fixture("truncated.jpeg").c_str(), nullptr), nullptr);
}

}  // namespace
