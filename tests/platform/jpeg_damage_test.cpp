// SPDX-License-Identifier: MIT
// A JPEG whose first warning leaves the picture whole is still refused when
// damage follows it: every warning of the decoder is looked at, not only
// the first.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_decoder.h"

namespace {

std::vector<unsigned char> Slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JpegDamage, IsSeenAfterAHarmlessWarning) {
  std::vector<unsigned char> bytes = Slurp("platform/data/gradient_37x23.jpeg");
  ASSERT_GT(bytes.size(), 200u);
  ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), std::string("JFIF\0", 5));
  bytes[11] = 2;  // an unknown JFIF revision: a warning, and the picture whole
  std::string error;
  const std::unique_ptr<BBitmap> odd(DecodeJpeg(bytes.data(), bytes.size(), 1 << 20, &error));
  ASSERT_NE(odd, nullptr) << error;

  // Cut inside the image's data: the second warning tells of it.
  bytes.resize(bytes.size() - 60);
  const std::unique_ptr<BBitmap> cut(DecodeJpeg(bytes.data(), bytes.size(), 1 << 20, &error));
  EXPECT_EQ(cut, nullptr);
  EXPECT_EQ(error, "the JPEG image is damaged: the file ends inside the image");
}

}  // namespace
