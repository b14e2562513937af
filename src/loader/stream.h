// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "io/input_file.h"

// The scene file as the loader reads it: a regular file opened for reading
// only (nothing is ever written to it, and a scene file installed read-only
// must load), read through a buffer that counts the line feeds handed out,
// so that every statement knows the line it stands on.
//
// The file is opened as io::InputFile opens any input: non-blocking, so that
// a FIFO or a device cannot hold the program up, checked on the descriptor
// to be a regular file, and refused when it is larger than the limit. A read
// that fails, or a request to stop (io::InterruptRequested), ends the
// stream as if the file ended there; ReadError then says why.
class SceneStreamQF : public std::istream {
 public:
  SceneStreamQF();
  SceneStreamQF(const SceneStreamQF&) = delete;
  SceneStreamQF& operator=(const SceneStreamQF&) = delete;
  ~SceneStreamQF() override = default;

  // Opens the named file when it is a regular file of at most limit bytes;
  // false with OpenError telling why.
  bool Open(const char* name, int64_t limit = io::kNoLimit);
  // Hands out the bytes of text instead of a file's; text must outlive the
  // reading.
  void OpenText(const std::string& text);
  void Close() { buffer_.file.Close(); }

  // The line the next character stands on, counted from 1.
  int64_t Line() const;

  // Why the file could not be opened: the system's text, what the name is
  // when it is no regular file, or its size against the limit.
  const std::string& OpenError() const { return buffer_.file.Error(); }
  io::InputFile::Status OpenStatus() const { return buffer_.file.GetStatus(); }
  // Why the reading stopped before the end of the file (the system's text
  // for a read error, "interrupted"); empty while it has not.
  const std::string& ReadError() const { return buffer_.error; }
  bool Interrupted() const { return buffer_.interrupted; }

 private:
  // Hands out the file's bytes from a buffer it refills by whole reads of
  // the descriptor. Line feeds are counted lazily: those before `counted`
  // are in lineFeeds, and Line counts on from there to the read position.
  struct Buffer : std::streambuf {
    static constexpr int64_t kSize = int64_t{1} << 16;

    io::InputFile file;
    std::unique_ptr<char[]> bytes{new char[kSize]};
    mutable int64_t lineFeeds = 0;
    mutable const char* counted = nullptr;
    std::string error;
    bool interrupted = false;
    bool stopped = false;  // the end, a read error or a stop: nothing more is read

    int_type underflow() override;
    // Counts the line feeds between counted and to, which may lie on either
    // side of it.
    void CountTo(const char* to) const;
    int64_t Line() const;
    void Reset();
    void Hold(const std::string& text);
  };

  Buffer buffer_;
};
