// SPDX-License-Identifier: MIT
#include "platform/gif/gif_animation.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <string>

#include "io/interrupt.h"
#include "io/output_file.h"
#include "kit/bitmap.h"
#include "platform/gif/color_table.h"
#include "platform/gif/gif_palette.h"

namespace {

constexpr uint32_t kColorMask = 0x00ffffffu;

// giflib hands over its bytes a few at a time; they go to the file in
// blocks.
struct BufferedOutput {
  static constexpr size_t kBlock = size_t{64} << 10;

  bool Write(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (buffer.size() + size > kBlock && !Flush()) return false;
    if (size >= kBlock) return file.Write(bytes, size);
    buffer.insert(buffer.end(), bytes, bytes + size);
    return true;
  }
  bool Flush() {
    const bool ok = buffer.empty() || file.Write(buffer.data(), buffer.size());
    buffer.clear();
    return ok;
  }

  io::OutputFile file;
  std::vector<uint8_t> buffer;
};

extern "C" int WriteToOutput(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<BufferedOutput*>(gif->UserData);
  return out->Write(data, static_cast<size_t>(length)) ? length : 0;
}

// The palette as the format's colour map: a power of two of at least two
// entries that holds the transparent index too. The unused entries repeat
// the first, so that the nearest colour in the whole map, the lower index
// on a tie, is still the pixel's own.
ColorMapObject* MakeColorMap(const GifPaletteQF& palette) {
  const int entries = std::max(static_cast<int>(palette.colors.size()), palette.transparent + 1);
  int size = 2;
  while (size < entries) size *= 2;
  ColorMapObject* map = GifMakeMapObject(size, nullptr);
  if (map == nullptr) return nullptr;
  const size_t colors = palette.colors.size();  // at least one: there is a frame
  for (size_t i = 0; i < static_cast<size_t>(size); ++i) {
    const uint32_t color = palette.colors[i < colors ? i : 0];
    map->Colors[i] = {static_cast<GifByteType>(color >> 16), static_cast<GifByteType>(color >> 8),
                      static_cast<GifByteType>(color)};
  }
  return map;
}

// The application extension that makes a player loop forever (a loop count
// of 0).
bool PutLoopForever(GifFileType* gif) {
  static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kName, kName) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoop, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutControl(GifFileType* gif, int delay, int transparent, int disposal = DISPOSE_DO_NOT) {
  GraphicsControlBlock control{};
  control.DisposalMode = disposal;  // by default each frame is drawn over the one before
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent;
  GifByteType bytes[4];
  const size_t length = EGifGCBToExtension(&control, bytes);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) == GIF_OK;
}

}  // namespace

// The frame rates a GIF can keep: every delay 2 to 65535 centiseconds.
constexpr int64_t kCentiseconds = 100;
constexpr int64_t kShortestDelay = 2;  // players show 0 and 1 as 10
constexpr int64_t kLongestDelay = 65535;
constexpr size_t kMaxPaletteColors = 256;

GifAnimationQF::GifAnimationQF(int width, int height, int delayCentiseconds, size_t maxHeldBytes)
    : width_(width),
      height_(height),
      delay_(std::clamp(delayCentiseconds, 0, 65535)),
      withOptions_(false),
      maxHeldBytes_(maxHeldBytes) {}

GifAnimationQF::GifAnimationQF(int width, int height, GifOptionsQF options, size_t maxHeldBytes)
    : width_(width),
      height_(height),
      delay_(0),
      withOptions_(true),
      options_(std::move(options)),
      maxHeldBytes_(maxHeldBytes) {}

bool GifAnimationQF::CheckOptions(const GifOptionsQF& options, std::string* error) {
  const FrameRateQF& rate = options.rate;
  if (!rate.IsValid()) {
    *error =
        "the frame rate must be a ratio of two whole numbers 1 to " + std::to_string(FrameRateQF::kMaxTerm);
    return false;
  }
  if (rate.frames * kShortestDelay > rate.seconds * kCentiseconds) {
    *error = "a GIF shows at most 50 frames a second: players show frames shorter than 2 centiseconds for 10";
    return false;
  }
  if (rate.seconds * kCentiseconds > rate.frames * kLongestDelay) {
    *error = "a GIF's frame lasts at most 655.35 seconds";
    return false;
  }
  if (options.palette.size() > kMaxPaletteColors) {
    *error = "a GIF's palette holds at most 256 colours, not " + std::to_string(options.palette.size());
    return false;
  }
  return true;
}

int GifAnimationQF::Delay(size_t frame) const {
  if (!withOptions_) return delay_;
  return static_cast<int>(options_.rate.Duration(static_cast<int64_t>(frame), kCentiseconds));
}

bool GifAnimationQF::AddFrame(const BBitmap& bitmap, std::string* error) {
  return AddFrame(bitmap, nullptr, error);
}

bool GifAnimationQF::AddFrame(const BBitmap& bitmap, const uint8_t* transparent, std::string* error) {
  if (bitmap.ColorSpace() != B_RGB32 || bitmap.PixelWidth() != width_ || bitmap.PixelHeight() != height_) {
    *error =
        "the frame is not a " + std::to_string(width_) + " x " + std::to_string(height_) + " 32-bit bitmap";
    return false;
  }
  return AddFrame(static_cast<const uint32_t*>(bitmap.Bits()),
                  static_cast<size_t>(bitmap.BytesPerRow()) / sizeof(uint32_t), transparent, error);
}

bool GifAnimationQF::AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, std::string* error) {
  return AddFrame(xrgbPixels, rowPixels, nullptr, error);
}

bool GifAnimationQF::AddFrame(const uint32_t* xrgbPixels, size_t rowPixels, const uint8_t* transparent,
                              std::string* error) {
  if (width_ < 1 || height_ < 1 || width_ > kMaxSide || height_ > kMaxSide) {
    *error = "a GIF cannot be " + std::to_string(width_) + " x " + std::to_string(height_) +
             " pixels: each side is 1 to " + std::to_string(kMaxSide);
    return false;
  }
  if (rowPixels < static_cast<size_t>(width_)) {
    *error = "the frame's rows are shorter than its width";
    return false;
  }
  if (withOptions_ && changes_.empty() && !CheckOptions(options_, error)) return false;
  if (transparent == nullptr) return Hold(xrgbPixels, rowPixels, kColorMask, error);
  // The frame as it is held, each transparent pixel one word whatever its
  // colour, so that it changes only when its transparency does.
  const size_t width = static_cast<size_t>(width_);
  try {
    masked_.resize(width * static_cast<size_t>(height_));
  } catch (const std::bad_alloc&) {
    *error = "out of memory for the frames";
    return false;
  }
  bool any = false;
  for (size_t y = 0, i = 0; y < static_cast<size_t>(height_); ++y) {
    const uint32_t* row = xrgbPixels + y * rowPixels;
    for (size_t x = 0; x < width; ++x, ++i) {
      const bool clear = transparent[i] != 0;
      masked_[i] = clear ? kTransparentWord : row[x] & kColorMask;
      any = any || clear;
    }
  }
  if (!Hold(masked_.data(), width, kColorMask | kTransparentWord, error)) return false;
  transparent_ = transparent_ || any;
  return true;
}

// Holds the frame's change from the one before; keep is the bits of a word
// that count.
bool GifAnimationQF::Hold(const uint32_t* words, size_t rowPixels, uint32_t keep, std::string* error) {
  const size_t width = static_cast<size_t>(width_);
  Change change;
  if (changes_.empty()) {
    try {
      previous_.resize(width * static_cast<size_t>(height_));
    } catch (const std::bad_alloc&) {
      *error = "out of memory for the frames";
      return false;
    }
    change.width = width_;
    change.height = height_;
  } else {
    // The bounding box of the pixels that differ from the last frame.
    int32_t left = width_;
    int32_t right = -1;
    int32_t top = -1;
    int32_t bottom = -1;
    for (int32_t y = 0; y < height_; ++y) {
      const uint32_t* from = words + static_cast<size_t>(y) * rowPixels;
      uint32_t* to = previous_.data() + static_cast<size_t>(y) * width;
      int32_t x = 0;
      while (x < width_ && (from[x] & keep) == to[x]) ++x;
      if (x == width_) continue;
      int32_t last = width_ - 1;
      while ((from[last] & keep) == to[last]) --last;
      left = std::min(left, x);
      right = std::max(right, last);
      if (top < 0) top = y;
      bottom = y;
    }
    if (top >= 0) change = {left, top, right - left + 1, bottom - top + 1, 0};
  }
  const size_t pixels = static_cast<size_t>(change.width) * static_cast<size_t>(change.height);
  if ((held_.size() + pixels) * sizeof(uint32_t) > maxHeldBytes_) {
    *error = "the frames need more than " +
             (maxHeldBytes_ >= size_t{1} << 20 ? std::to_string(maxHeldBytes_ >> 20) + " MiB"
                                               : std::to_string(maxHeldBytes_) + " bytes") +
             " of memory";
    return false;
  }
  change.offset = held_.size();
  try {
    held_.resize(held_.size() + pixels);
    changes_.reserve(changes_.size() + 1);
  } catch (const std::bad_alloc&) {
    held_.resize(change.offset);
    *error = "out of memory for the frames";
    return false;
  }
  uint32_t* out = held_.data() + change.offset;
  for (int32_t y = change.top; y < change.top + change.height; ++y) {
    const uint32_t* from = words + static_cast<size_t>(y) * rowPixels;
    uint32_t* to = previous_.data() + static_cast<size_t>(y) * width;
    for (int32_t x = change.left; x < change.left + change.width; ++x) *out++ = to[x] = from[x] & keep;
  }
  changes_.push_back(change);
  return true;
}

bool GifAnimationQF::Write(const std::string& path, std::string* error) const {
  try {
    return WriteFrames(path, error);
  } catch (const std::bad_alloc&) {
    *error = "out of memory while writing the GIF";
    return false;
  }
}

// The colours every frame shows, counted: they are all in the held pixels,
// since a pixel of a frame is either in its change or as in the frame
// before.
ColorTableQF GifAnimationQF::CountColors() const {
  ColorTableQF table;
  for (size_t i = 0; i < held_.size();) {
    size_t run = i + 1;
    while (run < held_.size() && held_[run] == held_[i]) ++run;
    if (held_[i] != kTransparentWord) table[held_[i]] += static_cast<uint32_t>(run - i);
    i = run;
  }
  return table;
}

namespace {

// The file being written and giflib's state for it.
class GifStreamQF {
 public:
  GifStreamQF() { out_.buffer.reserve(BufferedOutput::kBlock); }
  ~GifStreamQF() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  GifStreamQF(const GifStreamQF&) = delete;
  GifStreamQF& operator=(const GifStreamQF&) = delete;

  // Opens the temporary file and writes the header: the screen with the
  // palette, and the loop.
  bool Open(const std::string& path, int32_t width, int32_t height, const GifPaletteQF& palette,
            std::string* error) {
    if (!out_.file.Open(path)) {
      *error = out_.file.Error();
      return false;
    }
    int status = 0;
    gif_ = EGifOpen(&out_, WriteToOutput, &status);
    if (gif_ == nullptr) {
      *error = GifErrorString(status);
      return false;
    }
    ColorMapObject* map = MakeColorMap(palette);
    EGifSetGifVersion(gif_, true);
    ok_ =
        map != nullptr && EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK && PutLoopForever(gif_);
    GifFreeMapObject(map);
    return true;
  }

  GifFileType* Gif() { return gif_; }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }

  // Ends the file and puts it in place; false with *error when anything
  // failed on the way.
  bool Close(bool interrupted, std::string* error) {
    const int failure = gif_->Error;
    int status = 0;
    const bool closed = EGifCloseFile(gif_, &status) == GIF_OK;
    gif_ = nullptr;
    const bool ok = closed && ok_ && out_.Flush();
    if (interrupted) {
      *error = "interrupted";
      return false;
    }
    if (!ok) {
      // A failed write is the system's refusal; anything else giflib's own.
      *error =
          !out_.file.Error().empty() ? out_.file.Error() : GifErrorString(failure != 0 ? failure : status);
      return false;
    }
    if (!out_.file.Commit()) {
      *error = out_.file.Error();
      return false;
    }
    return true;
  }

 private:
  BufferedOutput out_;
  GifFileType* gif_ = nullptr;
  bool ok_ = false;
};

}  // namespace

GifAnimationQF::Box GifAnimationQF::DifferingBox(const uint8_t* now, size_t nowStride, const uint8_t* shown,
                                                 size_t shownStride, int32_t width, int32_t height) {
  int32_t first = width;
  int32_t last = -1;
  int32_t firstRow = -1;
  int32_t lastRow = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* a = now + static_cast<size_t>(y) * nowStride;
    const uint8_t* b = shown + static_cast<size_t>(y) * shownStride;
    for (int32_t x = 0; x < width; ++x) {
      if (a[x] == b[x]) continue;
      first = std::min(first, x);
      last = std::max(last, x);
      if (firstRow < 0) firstRow = y;
      lastRow = y;
    }
  }
  if (firstRow < 0) return {};
  return {first, firstRow, last - first + 1, lastRow - firstRow + 1};
}

GifAnimationQF::Box GifAnimationQF::Union(const Box& a, const Box& b) {
  if (a.width == 0) return b;
  if (b.width == 0) return a;
  const int32_t left = std::min(a.left, b.left);
  const int32_t top = std::min(a.top, b.top);
  return {left, top, std::max(a.left + a.width, b.left + b.width) - left,
          std::max(a.top + a.height, b.top + b.height) - top};
}

bool GifAnimationQF::WriteFrames(const std::string& path, std::string* error) const {
  if (changes_.empty()) {
    *error = "no frames to write";
    return false;
  }
  ColorTableQF table = CountColors();
  GifPaletteQF palette;
  GifPaletteNeedsQF needs;
  needs.fixed = withOptions_ && !options_.palette.empty() ? &options_.palette : nullptr;
  needs.transparent = transparent_;
  if (!BuildGifPalette(table, needs, &palette, error)) return false;

  // What a player shows after each frame, as palette indices, the indices
  // of one change and one line: all the frames need, set aside before
  // giflib's state exists.
  FrameBuffers buffers;
  buffers.canvas.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  buffers.indices.reserve(buffers.canvas.size());
  buffers.line.resize(static_cast<size_t>(width_));
  if (transparent_) {
    // Nothing is shown before the first frame.
    std::fill(buffers.canvas.begin(), buffers.canvas.end(), static_cast<uint8_t>(palette.transparent));
    buffers.frame.resize(buffers.canvas.size());
  }

  GifStreamQF stream;
  if (!stream.Open(path, width_, height_, palette, error)) return false;
  bool interrupted = false;
  for (size_t frame = 0; stream.Ok() && frame < changes_.size(); ++frame) {
    if (io::InterruptRequested()) {
      interrupted = true;
      break;
    }
    const bool put = transparent_ ? PutClearableFrame(stream.Gif(), frame, table, palette, buffers)
                                  : PutFrame(stream.Gif(), frame, table, palette, buffers);
    if (!put) stream.Fail();
  }
  return stream.Close(interrupted, error);
}

bool GifAnimationQF::PutFrame(GifFileType* gif, size_t frame, const ColorTableQF& table,
                              const GifPaletteQF& palette, FrameBuffers& buffers) const {
  std::vector<uint8_t>& canvas = buffers.canvas;
  std::vector<uint8_t>& indices = buffers.indices;
  std::vector<GifPixelType>& line = buffers.line;
  const Change& change = changes_[frame];
  const size_t pixels = static_cast<size_t>(change.width) * static_cast<size_t>(change.height);
  indices.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) indices[i] = static_cast<uint8_t>(table.Find(held_[change.offset + i]));

  // Within the change, the box whose indices differ from what the canvas
  // shows: two colours of a change may have become the same palette entry.
  const size_t canvasWidth = static_cast<size_t>(width_);
  const Box box = frame == 0 ? Box{0, 0, width_, height_}
                             : DifferingBox(indices.data(), static_cast<size_t>(change.width),
                                            canvas.data() + static_cast<size_t>(change.top) * canvasWidth +
                                                static_cast<size_t>(change.left),
                                            canvasWidth, change.width, change.height);
  const int transparent = frame == 0 ? NO_TRANSPARENT_COLOR : palette.transparent;
  const int delay = Delay(frame);
  // A frame with nothing new is still a frame, to keep the count and the
  // pace: one pixel, transparent or as it was.
  if (box.width == 0) {
    line[0] = static_cast<GifPixelType>(transparent >= 0 ? transparent : canvas[0]);
    return PutControl(gif, delay, transparent) &&
           EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr) == GIF_OK &&
           EGifPutLine(gif, line.data(), 1) == GIF_OK;
  }
  const int32_t left = change.left + box.left;
  const int32_t top = change.top + box.top;
  if (!PutControl(gif, delay, transparent) ||
      EGifPutImageDesc(gif, left, top, box.width, box.height, false, nullptr) != GIF_OK)
    return false;
  for (int32_t y = 0; y < box.height; ++y) {
    const uint8_t* now =
        indices.data() + static_cast<size_t>(box.top + y) * change.width + static_cast<size_t>(box.left);
    uint8_t* shown = canvas.data() + static_cast<size_t>(top + y) * width_ + static_cast<size_t>(left);
    for (int32_t x = 0; x < box.width; ++x) {
      line[x] = transparent >= 0 && now[x] == shown[x] ? static_cast<GifPixelType>(transparent) : now[x];
      shown[x] = now[x];
    }
    if (EGifPutLine(gif, line.data(), box.width) != GIF_OK) return false;
  }
  return true;
}

// With transparent pixels the transparent index is theirs in every frame,
// and also marks, as without them, a pixel left as the frame before showed
// it. A pixel that turns transparent cannot be drawn over what was there:
// the frame before it is disposed of instead, its box cleared once it has
// been shown, and the frame after draws again whatever of that box it
// shows.
bool GifAnimationQF::PutClearableFrame(GifFileType* gif, size_t frame, const ColorTableQF& table,
                                       const GifPaletteQF& palette, FrameBuffers& buffers) const {
  const auto clear = static_cast<uint8_t>(palette.transparent);
  const size_t width = static_cast<size_t>(width_);
  std::vector<uint8_t>& whole = buffers.frame;
  std::vector<uint8_t>& canvas = buffers.canvas;
  std::vector<GifPixelType>& line = buffers.line;

  // The whole frame's indices: the frame before's with this change.
  const Change& change = changes_[frame];
  const uint32_t* word = held_.data() + change.offset;
  for (int32_t y = 0; y < change.height; ++y) {
    uint8_t* row =
        whole.data() + static_cast<size_t>(change.top + y) * width + static_cast<size_t>(change.left);
    for (int32_t x = 0; x < change.width; ++x, ++word)
      row[x] = *word == kTransparentWord ? clear : static_cast<uint8_t>(table.Find(*word));
  }

  // Where the frame differs from the canvas: within its change, or where
  // the frame before was cleared.
  Box box{0, 0, width_, height_};
  if (frame > 0) {
    const Box within = Union({change.left, change.top, change.width, change.height}, buffers.cleared);
    const size_t at = static_cast<size_t>(within.top) * width + static_cast<size_t>(within.left);
    box = DifferingBox(whole.data() + at, width, canvas.data() + at, width, within.width, within.height);
    box.left += within.left;
    box.top += within.top;
  }
  // The pixels that this frame shows and the next makes transparent: all
  // in the next change.
  Box turning;
  if (frame + 1 < changes_.size()) {
    const Change& next = changes_[frame + 1];
    const uint32_t* after = held_.data() + next.offset;
    for (int32_t y = 0; y < next.height; ++y) {
      const uint8_t* row = whole.data() + static_cast<size_t>(next.top + y) * width;
      for (int32_t x = 0; x < next.width; ++x, ++after) {
        if (*after == kTransparentWord && row[next.left + x] != clear)
          turning = Union(turning, {next.left + x, next.top + y, 1, 1});
      }
    }
  }
  const bool dispose = turning.width > 0;
  box = Union(box, turning);
  if (box.width == 0) box = {0, 0, 1, 1};  // nothing new: one pixel as it was
  if (!PutControl(gif, Delay(frame), clear, dispose ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT) ||
      EGifPutImageDesc(gif, box.left, box.top, box.width, box.height, false, nullptr) != GIF_OK)
    return false;
  for (int32_t y = box.top; y < box.top + box.height; ++y) {
    const uint8_t* now = whole.data() + static_cast<size_t>(y) * width;
    uint8_t* shown = canvas.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < box.width; ++x) {
      const size_t at = static_cast<size_t>(box.left) + static_cast<size_t>(x);
      line[static_cast<size_t>(x)] = now[at] != shown[at] ? now[at] : clear;
      shown[at] = dispose ? clear : now[at];
    }
    if (EGifPutLine(gif, line.data(), box.width) != GIF_OK) return false;
  }
  buffers.cleared = dispose ? box : Box{};
  return true;
}
