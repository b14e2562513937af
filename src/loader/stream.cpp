// SPDX-License-Identifier: MIT
#include "loader/stream.h"

#include <algorithm>
#include <locale>

#include "io/interrupt.h"

SceneStreamQF::SceneStreamQF() : std::istream(nullptr) {
  rdbuf(&buffer_);
  // Numbers are read in the classic notation, whatever the program's locale.
  imbue(std::locale::classic());
}

bool SceneStreamQF::Open(const char* name, int64_t limit) {
  buffer_.Reset();
  if (!buffer_.file.Open(name, limit)) {
    setstate(std::ios::failbit);
    return false;
  }
  clear();
  return true;
}

void SceneStreamQF::OpenText(const std::string& text) {
  buffer_.Reset();
  buffer_.Hold(text);
  clear();
}

int64_t SceneStreamQF::Line() const {
  return buffer_.Line();
}

void SceneStreamQF::Buffer::Reset() {
  file.Close();
  setg(nullptr, nullptr, nullptr);
  lineFeeds = 0;
  counted = nullptr;
  error.clear();
  interrupted = false;
  stopped = false;
}

void SceneStreamQF::Buffer::CountTo(const char* to) const {
  if (to >= counted) {
    lineFeeds += std::count(counted, to, '\n');
  } else {
    lineFeeds -= std::count(to, counted, '\n');  // a character was put back
  }
  counted = to;
}

int64_t SceneStreamQF::Buffer::Line() const {
  CountTo(gptr());
  return lineFeeds + 1;
}

void SceneStreamQF::Buffer::Hold(const std::string& text) {
  // The whole text is the buffer's one fill, only ever read; the next
  // underflow is the end.
  char* begin = const_cast<char*>(text.data());
  setg(begin, begin, begin + text.size());
  counted = begin;
  stopped = true;
}

SceneStreamQF::Buffer::int_type SceneStreamQF::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Keeps an end final: later calls neither read again nor replace the error.
  if (stopped) return traits_type::eof();
  // Everything the buffer held has been handed out.
  CountTo(egptr());
  if (io::InterruptRequested()) {
    error = "interrupted";
    interrupted = true;
    stopped = true;
    return traits_type::eof();
  }
  const int64_t got = file.Read(bytes.get(), kSize);
  if (got <= 0) {
    if (got < 0) error = file.Error();
    if (got == 0 && file.Grew()) error = "grew past its size limit while it was read";
    stopped = true;
    return traits_type::eof();
  }
  setg(bytes.get(), bytes.get(), bytes.get() + got);
  counted = bytes.get();
  return traits_type::to_int_type(*gptr());
}
