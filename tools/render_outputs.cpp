// SPDX-License-Identifier: MIT
#include "render_outputs.h"

#include <cstring>

#include "io/output_file.h"
#include "platform/gif/gif_animation.h"
#include "platform/png/png_writer.h"

namespace {

struct KindName {
  const char* extension;
  OutputKindQF kind;
  const char* what;
};

constexpr KindName kKinds[] = {
    {".png", OutputKindQF::kPng, "the PNG"},
    {".gif", OutputKindQF::kGif, "the GIF"},
};

bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[text.size() - length + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != tail[i]) return false;
  }
  return true;
}

// One picture: the frame of the run, as a PNG.
class PngPictureQF : public FrameOutputQF {
 public:
  explicit PngPictureQF(const std::string& path) : FrameOutputQF(path, "the PNG") {}
  bool Animated() const override { return false; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    added_ = true;
    return WritePng(*frame.pixels, Path().c_str(), error);
  }
  bool Finish(std::string* error) override {
    if (!added_) *error = "no picture was taken";
    return added_;
  }

 private:
  bool added_ = false;
};

// Every frame of the run as one looping GIF.
class GifOutputQF : public FrameOutputQF {
 public:
  GifOutputQF(const std::string& path, int width, int height, const OutputStyleQF& style)
      : FrameOutputQF(path, "the GIF"), gif_(width, height, DelayOf(style.framesPerSecond)) {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    return gif_.AddFrame(*frame.pixels, error);
  }
  bool Finish(std::string* error) override { return gif_.Write(Path(), error); }

 private:
  // The delay of a frame in hundredths of a second, as near as a GIF says
  // it.
  static int DelayOf(int framesPerSecond) { return (100 + framesPerSecond / 2) / framesPerSecond; }

  GifAnimation gif_;
};

// Every frame of the run as a picture of its own, each in place as it
// comes.
class SequenceOutputQF : public FrameOutputQF {
 public:
  explicit SequenceOutputQF(const std::string& pattern) : FrameOutputQF(pattern, "the frame") {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    const std::string name = SequenceName(Path(), ++count_);
    const io::CommitGroup::Outside now;
    if (WritePng(*frame.pixels, name.c_str(), error)) return true;
    failed_ = name;
    return false;
  }
  bool Finish(std::string*) override { return true; }
  std::string Failed() const override { return failed_; }

 private:
  int count_ = 0;
  std::string failed_;
};

}  // namespace

OutputKindQF KindOfPath(const std::string& path) {
  for (const KindName& k : kKinds)
    if (EndsWith(path, k.extension)) return k.kind;
  return OutputKindQF::kUnknown;
}

std::string WritableExtensions() {
  std::string list;
  for (const KindName& k : kKinds) list += std::string(list.empty() ? "" : ", ") + k.extension;
  return list;
}

std::string WhatKind(OutputKindQF kind) {
  for (const KindName& k : kKinds)
    if (k.kind == kind) return k.what;
  return "the output";
}

std::unique_ptr<FrameOutputQF> MakeOutput(OutputKindQF kind, const std::string& path,
                                          const OutputStyleQF& style, int width, int height,
                                          std::string* error) {
  switch (kind) {
    case OutputKindQF::kPng:
      return std::make_unique<PngPictureQF>(path);
    case OutputKindQF::kGif:
      return std::make_unique<GifOutputQF>(path, width, height, style);
    case OutputKindQF::kUnknown:
      break;
  }
  *error = "cannot write this kind of file; the name must end in " + WritableExtensions();
  return nullptr;
}

std::unique_ptr<FrameOutputQF> MakeSequence(const std::string& pattern) {
  return std::make_unique<SequenceOutputQF>(pattern);
}

std::string SequenceName(const std::string& pattern, int n) {
  std::string name;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zeros = j < pattern.size() && pattern[j] == '0';
    if (zeros) ++j;
    int width = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    if (j >= pattern.size() || pattern[j] != 'd' || width > 12) return "";
    std::string digits = std::to_string(n);
    if (digits.size() < static_cast<size_t>(width))
      digits.insert(0, static_cast<size_t>(width) - digits.size(), zeros ? '0' : ' ');
    name += digits;
    ++conversions;
    i = j;
  }
  return conversions == 1 ? name : "";
}

void ScaleUp(const BBitmap& pixels, const std::vector<uint8_t>* background, int factor, BBitmap* scaled,
             std::vector<uint8_t>* scaledBackground) {
  const int32_t width = pixels.PixelWidth();
  const int32_t height = pixels.PixelHeight();
  const int32_t scaledWidth = scaled->PixelWidth();
  const auto* from = static_cast<const uint32_t*>(pixels.Bits());
  auto* to = static_cast<uint32_t*>(scaled->Bits());
  const size_t fromRow = static_cast<size_t>(pixels.BytesPerRow()) / 4;
  const size_t toRow = static_cast<size_t>(scaled->BytesPerRow()) / 4;
  if (background != nullptr)
    scaledBackground->resize(static_cast<size_t>(scaledWidth) * scaled->PixelHeight());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = from[static_cast<size_t>(y) * fromRow + static_cast<size_t>(x)];
      const uint8_t back = background != nullptr ? (*background)[static_cast<size_t>(y) * width + x] : 0;
      for (int dy = 0; dy < factor; ++dy) {
        const size_t row = static_cast<size_t>(y * factor + dy);
        for (int dx = 0; dx < factor; ++dx) {
          const size_t column = static_cast<size_t>(x * factor + dx);
          to[row * toRow + column] = pixel;
          if (background != nullptr) (*scaledBackground)[row * scaledWidth + column] = back;
        }
      }
    }
  }
}
