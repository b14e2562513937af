// SPDX-License-Identifier: MIT
#include "render_outputs.h"

#include <cstring>

#include "io/output_file.h"
#include "platform/frame_rate.h"
#include "platform/gif/gif_animation.h"
#include "platform/png/png_writer.h"
#include "platform/png/sprite_sheet.h"
#include "platform/webp/webp_animation.h"
#include "video_module.h"

namespace {

// Turns rendered frames into files. MakeOutput checks the style for the wanted kind and returns an
// object that takes each frame through Add and closes the run through Finish; on failure both give
// false with the reason in *error. The single PNG and the sequence write inside Add, while the
// GIF, WebP, sprite sheet and video are given their path only in Finish, after the last frame. One
// table ties extensions, kinds and message names together, so the functions that look up a path or
// a kind agree. SequenceName and ScaleUp stand apart from the classes and keep no state.
struct KindName {
  const char* extension;
  OutputKindQF kind;
  const char* what;
};

// Extensions must be in lower case here, since EndsWith lowers the letters of the path but not
// those of the table. kUnknown has no row, so a lookup for it falls through to the default answer.
constexpr KindName kKinds[] = {
    {".png", OutputKindQF::kPng, "the PNG"},          {".gif", OutputKindQF::kGif, "the GIF"},
    {".webp", OutputKindQF::kWebp, "the WebP"},       {".mp4", OutputKindQF::kMp4, "the MP4 video"},
    {".webm", OutputKindQF::kWebm, "the WebM video"},
};

// The style counts whole frames per second, so the rate is that many frames over one second: 50
// becomes 50/1.
FrameRateQF RateOf(const OutputStyleQF& style) {
  return {style.framesPerSecond, 1};
}

// The pointer is borrowed from the frame's vector and holds only while that vector lives
// unchanged. Null means that no pixel is background.
const uint8_t* MaskOf(const OutputFrameQF& frame) {
  return frame.background != nullptr ? frame.background->data() : nullptr;
}

// Ignores the case of ASCII letters in the text, whatever the locale; the tail must already be
// lower case. "A.PNG" against ".png" compares from index 5 - 4 = 1 and matches.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t length = std::strlen(tail);
  // Sizes are unsigned, so without this test the subtraction below would wrap for a text shorter
  // than the tail.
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
    // Set before the write, so that Finish complains only when no frame came at all; a failed
    // write has already been told by Add's own result.
    added_ = true;
    return WritePng(*frame.pixels, MaskOf(frame), Path().c_str(), error);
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
  GifOutputQF(const std::string& path, int width, int height, const GifOptionsQF& options)
      : FrameOutputQF(path, "the GIF"), gif_(width, height, options) {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    return gif_.AddFrame(*frame.pixels, MaskOf(frame), error);
  }
  bool Finish(std::string* error) override { return gif_.Write(Path(), error); }

 private:
  GifAnimationQF gif_;
};

// Every frame of the run as one looping, lossless WebP.
class WebpOutputQF : public FrameOutputQF {
 public:
  WebpOutputQF(const std::string& path, int width, int height, FrameRateQF rate)
      : FrameOutputQF(path, "the WebP"), webp_(width, height, rate) {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    return webp_.AddFrame(*frame.pixels, MaskOf(frame), error);
  }
  bool Finish(std::string* error) override { return webp_.Write(Path(), error); }

 private:
  WebpAnimationQF webp_;
};

// Every frame of the run as a video, through the video back end's module.
class VideoOutputQF : public FrameOutputQF {
 public:
  // Takes over the opened video, which the destructor closes; the api table is only borrowed and
  // must outlive this object. The kind is the module's number, 0 for MP4 and 1 for WebM, as
  // MakeOutput passes it.
  VideoOutputQF(const std::string& path, const QfVideoApi* api, int kind, QfVideo* video, int width,
                int height, bool transparent)
      : FrameOutputQF(path, kind == 0 ? "the MP4 video" : "the WebM video"),
        api_(api),
        kind_(kind),
        video_(video),
        width_(width),
        height_(height),
        transparent_(transparent) {}
  ~VideoOutputQF() override { api_->close(video_); }
  // A copy would hold the same video and close it a second time.
  VideoOutputQF(const VideoOutputQF&) = delete;
  VideoOutputQF& operator=(const VideoOutputQF&) = delete;

  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    const BBitmap& pixels = *frame.pixels;
    // The module wants the row length in pixels, not bytes: a row of 2560 bytes is passed as 640.
    // The frame's background mask is not passed on, which is why Note speaks of transparency.
    if (api_->addFrame(video_, static_cast<const uint32_t*>(pixels.Bits()),
                       static_cast<size_t>(pixels.BytesPerRow()) / 4) != 0)
      return true;
    *error = api_->error(video_);
    return false;
  }
  // The module hands the file's bytes back: they go in place with the rest
  // of the run's outputs.
  bool Finish(std::string* error) override {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // The bytes are not freed here, and they are written while the video is still open, before the
    // destructor closes it.
    if (api_->end(video_, &bytes, &size) == 0) {
      *error = api_->error(video_);
      return false;
    }
    return io::WriteFile(Path(), bytes, size, error);
  }
  std::string Note() const override {
    std::string note;
    const int encodedWidth = api_->encodedWidth(video_);
    const int encodedHeight = api_->encodedHeight(video_);
    // The module is asked for the size it really encodes. A run of 641 x 480 that it encodes as
    // 642 x 480 gets the note "padded to 642 x 480".
    if (encodedWidth != width_ || encodedHeight != height_) {
      note = "padded to " + std::to_string(encodedWidth) + " x " + std::to_string(encodedHeight) +
             " with the background's colour: " + api_->encoderName(kind_) + " takes even sides only";
    }
    if (transparent_)
      note += std::string(note.empty() ? "" : "; ") + "a video has no transparency: the background shows";
    return note;
  }

 private:
  const QfVideoApi* api_;
  int kind_;
  QfVideo* video_;
  int width_;
  int height_;
  bool transparent_;
};

// Every frame of the run as a cell of one sprite sheet, with the JSON of
// the cells beside it.
class SheetOutputQF : public FrameOutputQF {
 public:
  SheetOutputQF(const std::string& path, int width, int height, const OutputStyleQF& style)
      : FrameOutputQF(path, "the sprite sheet"),
        sheet_(width, height, style.sheetColumns, style.sheetRows, RateOf(style)) {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    return sheet_.AddFrame(*frame.pixels, MaskOf(frame), error);
  }
  bool Finish(std::string* error) override {
    // MoreFiles derives the JSON's path with the same call, so the file it names is the one
    // written here; change both together.
    return sheet_.Write(Path(), SpriteSheetQF::JsonPathFor(Path()), error);
  }
  std::vector<std::string> MoreFiles() const override { return {SpriteSheetQF::JsonPathFor(Path())}; }

 private:
  SpriteSheetQF sheet_;
};

// Every frame of the run as a picture of its own, each in place as it
// comes.
class SequenceOutputQF : public FrameOutputQF {
 public:
  // The pattern takes the place of the path, so Path() here is no real file name, and Failed gives
  // the picture's name instead.
  explicit SequenceOutputQF(const std::string& pattern) : FrameOutputQF(pattern, "the frame") {}
  bool Animated() const override { return true; }
  bool Add(const OutputFrameQF& frame, std::string* error) override {
    // Counting starts at 1 and goes up even when the write fails: "shot%03d.png" gives
    // "shot001.png" first.
    const std::string name = SequenceName(Path(), ++count_);
    // Must live until WritePng returns: while it does, the picture goes in place at once instead
    // of waiting for the run's other outputs.
    const io::CommitGroup::Outside now;
    if (WritePng(*frame.pixels, MaskOf(frame), name.c_str(), error)) return true;
    failed_ = name;
    return false;
  }
  // Each picture was written by its own Add, so nothing is left to do, and a run without frames
  // succeeds too.
  bool Finish(std::string*) override { return true; }
  std::string Failed() const override { return failed_; }

 private:
  int count_ = 0;
  std::string failed_;
};

}  // namespace

// Only the end of the name counts, not the file's content: "run.GIF" is a GIF, and a name without
// a listed extension is kUnknown.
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
      // The column count alone decides between a sheet and a single picture; the row count is just
      // handed on.
      if (style.sheetColumns > 0) return std::make_unique<SheetOutputQF>(path, width, height, style);
      return std::make_unique<PngPictureQF>(path);
    case OutputKindQF::kGif: {
      GifOptionsQF options;
      options.rate = RateOf(style);
      // The options are checked before the object is made, because its constructor has no way to
      // report an error.
      if (!GifAnimationQF::CheckOptions(options, error)) return nullptr;
      return std::make_unique<GifOutputQF>(path, width, height, options);
    }
    case OutputKindQF::kWebp:
      if (!WebpAnimationQF::CheckRate(RateOf(style), error)) return nullptr;
      return std::make_unique<WebpOutputQF>(path, width, height, RateOf(style));
    case OutputKindQF::kMp4:
    case OutputKindQF::kWebm: {
      const QfVideoApi* api = VideoModule(error);
      if (api == nullptr) return nullptr;
      // These numbers are the module's own and must match what VideoOutputQF reads from its kind.
      const int video = kind == OutputKindQF::kMp4 ? 0 : 1;
      const FrameRateQF rate = RateOf(style);
      // The mask drops the top byte and keeps the 24 bits of colour: 0xff336699 is passed as
      // 0x336699.
      QfVideo* opened =
          api->open(video, width, height, rate.frames, rate.seconds, style.backgroundColor & 0xffffff, 0);
      if (opened == nullptr) {
        *error = "out of memory for the video";
        return nullptr;
      }
      // From here on the output owns the opened video and closes it.
      return std::make_unique<VideoOutputQF>(path, api, video, opened, width, height, style.transparent);
    }
    case OutputKindQF::kUnknown:
      break;
  }
  *error = "cannot write this kind of file; the name must end in " + WritableExtensions();
  return nullptr;
}

std::unique_ptr<FrameOutputQF> MakeSequence(const std::string& pattern) {
  return std::make_unique<SequenceOutputQF>(pattern);
}

// Walks the pattern once, copying plain characters and replacing the conversion. With n = 7,
// "a%%b%04d.png" becomes "a%b0007.png".
std::string SequenceName(const std::string& pattern, int n) {
  std::string name;
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    // A doubled percent sign yields one and is not counted as a conversion. The extra step here
    // and the loop's own pass over both characters.
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zeros = j < pattern.size() && pattern[j] == '0';
    if (zeros) ++j;
    int width = 0;
    // The bound on width keeps the number from overflowing. "%1234d" stops at 123 with '4' next,
    // which is not 'd', so the pattern is refused.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100)
      width = width * 10 + (pattern[j++] - '0');
    // Also refuses a lone percent sign at the end and any width above 12, such as "%013d".
    if (j >= pattern.size() || pattern[j] != 'd' || width > 12) return "";
    std::string digits = std::to_string(n);
    // The width is a minimum: for %03d, 7 becomes "007" and 1234 stays whole. Without the zero
    // flag the padding is spaces.
    if (digits.size() < static_cast<size_t>(width))
      digits.insert(0, static_cast<size_t>(width) - digits.size(), zeros ? '0' : ' ');
    name += digits;
    ++conversions;
    // Leaves i on the 'd', which the loop's increment then passes.
    i = j;
  }
  return conversions == 1 ? name : "";
}

// The caller must have made the scaled bitmap already, factor times as wide and high, with 4 bytes
// per pixel like the source; only the mask is resized here. With a null background the scaled mask
// is not touched.
void ScaleUp(const BBitmap& pixels, const std::vector<uint8_t>* background, int factor, BBitmap* scaled,
             std::vector<uint8_t>* scaledBackground) {
  const int32_t width = pixels.PixelWidth();
  const int32_t height = pixels.PixelHeight();
  const int32_t scaledWidth = scaled->PixelWidth();
  const auto* from = static_cast<const uint32_t*>(pixels.Bits());
  auto* to = static_cast<uint32_t*>(scaled->Bits());
  // Row lengths in pixels come from BytesPerRow, since a bitmap's rows may be longer than its
  // width. The masks have no such padding and are indexed by width alone.
  const size_t fromRow = static_cast<size_t>(pixels.BytesPerRow()) / 4;
  const size_t toRow = static_cast<size_t>(scaled->BytesPerRow()) / 4;
  if (background != nullptr)
    scaledBackground->resize(static_cast<size_t>(scaledWidth) * scaled->PixelHeight());
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = from[static_cast<size_t>(y) * fromRow + static_cast<size_t>(x)];
      const uint8_t back = background != nullptr ? (*background)[static_cast<size_t>(y) * width + x] : 0;
      for (int dy = 0; dy < factor; ++dy) {
        // With factor 3, source row 2 covers rows 6 to 8, so dy = 1 lands on row 7. Columns work
        // the same way.
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(factor) + static_cast<size_t>(dy);
        for (int dx = 0; dx < factor; ++dx) {
          const size_t column =
              static_cast<size_t>(x) * static_cast<size_t>(factor) + static_cast<size_t>(dx);
          to[row * toRow + column] = pixel;
          if (background != nullptr) (*scaledBackground)[row * scaledWidth + column] = back;
        }
      }
    }
  }
}
