#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <streambuf>

// The scene file as the loader reads it: a file opened for reading only
// (nothing is ever written to it, and a scene file installed read-only must
// load), read through a buffer that counts the line feeds it hands out, so
// that every statement knows the line it stands on.
class SceneStreamQF : public std::istream {
 public:
  SceneStreamQF();
  SceneStreamQF(const SceneStreamQF&) = delete;
  SceneStreamQF& operator=(const SceneStreamQF&) = delete;
  ~SceneStreamQF() override = default;

  // Opens the named file; false when it cannot be opened.
  bool Open(const char* name);
  void Close() { counter.file.close(); }

  // The line the next character stands on, counted from 1.
  int64_t Line() const { return counter.lineFeeds + 1; }

 private:
  // Hands out the file's characters one at a time, counting line feeds as
  // they are consumed. It keeps no buffer of its own, so every consumed
  // character passes through uflow.
  struct Counter : std::streambuf {
    std::filebuf file;
    int64_t lineFeeds = 0;

    int_type underflow() override { return file.sgetc(); }
    int_type uflow() override {
      const int_type c = file.sbumpc();
      if (c == traits_type::to_int_type('\n')) ++lineFeeds;
      return c;
    }
  };

  Counter counter;
};
