// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

// A file in memory for libavformat's muxers, seekable as a file on disk:
// MP4's and WebM's muxers go back to fill in sizes and indices, and MP4's
// fast start reads the file back to move its index to the front (through
// the format context's io_open, which gets a reader of the same bytes). At
// most maxBytes, past which a write fails and Overflowed says so.
class MemoryOutputQF {
 public:
  explicit MemoryOutputQF(size_t maxBytes);
  ~MemoryOutputQF();
  MemoryOutputQF(const MemoryOutputQF&) = delete;
  MemoryOutputQF& operator=(const MemoryOutputQF&) = delete;

  // The writer, or null when there is no memory for it.
  AVIOContext* Writer();
  // Makes format write here and open its readers of these bytes.
  void Attach(AVFormatContext* format);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  bool Overflowed() const { return overflowed_; }

 private:
  // A cursor over the bytes, for the writer or a reader.
  struct Cursor {
    MemoryOutputQF* file;
    int64_t position = 0;
  };

  static int WritePacket(void* opaque, uint8_t* data, int size);
  static int ReadPacket(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  static int OpenReader(AVFormatContext* format, AVIOContext** reader, const char* url, int flags,
                        AVDictionary** options);
  static int CloseReader(AVFormatContext* format, AVIOContext* reader);
  static AVIOContext* NewContext(Cursor* cursor, bool write);
  static void FreeContext(AVIOContext* context);

  size_t maxBytes_;
  std::vector<uint8_t> bytes_;
  bool overflowed_ = false;
  Cursor writing_{this};
  AVIOContext* writer_ = nullptr;
};
