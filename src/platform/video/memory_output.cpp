// SPDX-License-Identifier: MIT
#include "platform/video/memory_output.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// What the library buffers between calls of a context.
constexpr int kBufferBytes = 64 << 10;

}  // namespace

MemoryOutputQF::MemoryOutputQF(size_t maxBytes) : maxBytes_(maxBytes) {}

MemoryOutputQF::~MemoryOutputQF() {
  FreeContext(writer_);
}

AVIOContext* MemoryOutputQF::Writer() {
  // Made on first use and then kept, so later calls return the same context; after a failed
  // allocation the next call tries again.
  if (writer_ == nullptr) writer_ = NewContext(&writing_, true);
  return writer_;
}

// The format holds plain pointers to this object and its writer, so the object must outlive the
// format's use of them. OpenReader finds its way back here through opaque.
void MemoryOutputQF::Attach(AVFormatContext* format) {
  format->pb = Writer();
  format->opaque = this;
  format->io_open = OpenReader;
  format->io_close2 = CloseReader;
}

AVIOContext* MemoryOutputQF::NewContext(Cursor* cursor, bool write) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return nullptr;
  AVIOContext* context =
      avio_alloc_context(buffer, kBufferBytes, write ? 1 : 0, cursor, write ? nullptr : ReadPacket,
                         write ? WritePacket : nullptr, Seek);
  // The context takes over the buffer only when it is made; until then it is freed here.
  if (context == nullptr) av_free(buffer);
  return context;
}

void MemoryOutputQF::FreeContext(AVIOContext* context) {
  if (context == nullptr) return;
  // The buffer is freed through the context, since the library may have replaced the one it was
  // given, and avio_context_free leaves it alone.
  av_freep(&context->buffer);
  avio_context_free(&context);
}

int MemoryOutputQF::WritePacket(void* opaque, uint8_t* data, int size) {
  auto* cursor = static_cast<Cursor*>(opaque);
  MemoryOutputQF* file = cursor->file;
  // A write overwrites in place and grows the vector only past its end: with 100 bytes held, 20
  // bytes at position 90 end at 110 and resize it to 110, while at position 10 the size stays 100.
  // After a seek beyond the end, resize fills the gap with zeros.
  const size_t end = static_cast<size_t>(cursor->position) + static_cast<size_t>(size);
  if (end > file->maxBytes_) {
    // Stays set once raised, so the video writer can report the size limit instead of the
    // library's error code.
    file->overflowed_ = true;
    return AVERROR(ENOSPC);
  }
  try {
    if (end > file->bytes_.size()) file->bytes_.resize(end);
  } catch (const std::bad_alloc&) {
    return AVERROR(ENOMEM);
  }
  std::memcpy(file->bytes_.data() + cursor->position, data, static_cast<size_t>(size));
  cursor->position = static_cast<int64_t>(end);
  return size;
}

int MemoryOutputQF::ReadPacket(void* opaque, uint8_t* data, int size) {
  auto* cursor = static_cast<Cursor*>(opaque);
  const std::vector<uint8_t>& bytes = cursor->file->bytes_;
  if (cursor->position >= static_cast<int64_t>(bytes.size())) return AVERROR_EOF;
  const size_t count =
      std::min(static_cast<size_t>(size), bytes.size() - static_cast<size_t>(cursor->position));
  std::memcpy(data, bytes.data() + cursor->position, count);
  cursor->position += static_cast<int64_t>(count);
  return static_cast<int>(count);
}

int64_t MemoryOutputQF::Seek(void* opaque, int64_t offset, int whence) {
  auto* cursor = static_cast<Cursor*>(opaque);
  const auto size = static_cast<int64_t>(cursor->file->bytes_.size());
  int64_t position = 0;
  // AVSEEK_FORCE is a modifier bit and is masked off before the comparison. AVSEEK_SIZE asks for
  // the size and leaves the position where it is.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      position = offset;
      break;
    case SEEK_CUR:
      position = cursor->position + offset;
      break;
    case SEEK_END:
      position = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // There is no upper bound: past the end, a read reports the end of the file and a write extends
  // it.
  if (position < 0) return AVERROR(EINVAL);
  cursor->position = position;
  return position;
}

int MemoryOutputQF::OpenReader(AVFormatContext* format, AVIOContext** reader, const char*, int flags,
                               AVDictionary**) {
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);  // one file, written once
  auto* file = static_cast<MemoryOutputQF*>(format->opaque);
  // Each reader has a cursor of its own, starting at 0, so reading does not move the writer's
  // position. CloseReader deletes it.
  auto* cursor = new (std::nothrow) Cursor{file};
  if (cursor == nullptr) return AVERROR(ENOMEM);
  *reader = NewContext(cursor, false);
  if (*reader == nullptr) {
    delete cursor;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int MemoryOutputQF::CloseReader(AVFormatContext*, AVIOContext* reader) {
  // The context holds the pointer to the cursor, so the cursor goes first.
  delete static_cast<Cursor*>(reader->opaque);
  FreeContext(reader);
  return 0;
}
