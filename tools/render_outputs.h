// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/bitmap.h"

// The files `qf render` writes from its frames: a picture, an animation, a
// sprite sheet, a sequence of pictures. Each takes the frames it is given
// and writes itself when the run ends; a run's outputs are put in place
// together (io::CommitGroup), except a sequence, whose pictures go in place
// as they come.

// A frame as the outputs take it: what the window shows (scaled up when
// asked), and which of its pixels are background, for an output with a
// transparent background (null: none is).
struct OutputFrameQF {
  const BBitmap* pixels = nullptr;
  const std::vector<uint8_t>* background = nullptr;
};

// How the frames are written, beyond their pixels.
struct OutputStyleQF {
  int framesPerSecond = 50;
  bool transparent = false;
  uint32_t backgroundColor = 0;  // what pads a video to even sides
  // With a PNG: a sprite sheet of this many columns and rows (0: none).
  int sheetColumns = 0;
  int sheetRows = 0;
};

class FrameOutputQF {
 public:
  virtual ~FrameOutputQF() = default;
  // Whether the output takes every frame of the animation, or the one
  // picture of the run.
  virtual bool Animated() const = 0;
  virtual bool Add(const OutputFrameQF& frame, std::string* error) = 0;
  // Writes what was added; false with *error.
  virtual bool Finish(std::string* error) = 0;
  // Said after the run, as "qf render: PATH: NOTE" (padding a video, say);
  // empty when there is nothing to say.
  virtual std::string Note() const { return ""; }
  // Other files it writes beside its own (a sprite sheet's JSON).
  virtual std::vector<std::string> MoreFiles() const { return {}; }

  const std::string& Path() const { return path_; }
  // The file a failure names: the output's, or the picture of a sequence
  // that could not be written.
  virtual std::string Failed() const { return path_; }
  // How a message names it: "the PNG", "the GIF".
  const std::string& What() const { return what_; }

 protected:
  FrameOutputQF(std::string path, std::string what) : path_(std::move(path)), what_(std::move(what)) {}

 private:
  std::string path_;
  std::string what_;
};

// The kinds of file an output can be, by the name's extension.
enum class OutputKindQF { kPng, kGif, kWebp, kMp4, kWebm, kUnknown };
OutputKindQF KindOfPath(const std::string& path);
// The extensions an output can have, for a message: ".png, .gif, ...".
std::string WritableExtensions();
// What a message calls an output of the kind: "the PNG".
std::string WhatKind(OutputKindQF kind);

// The output of the kind (a PNG is a picture, or with the style's sheet a
// sprite sheet); null with *error when it cannot be.
std::unique_ptr<FrameOutputQF> MakeOutput(OutputKindQF kind, const std::string& path,
                                          const OutputStyleQF& style, int width, int height,
                                          std::string* error);
// A sequence of pictures named by a pattern with one %d (SequenceName).
std::unique_ptr<FrameOutputQF> MakeSequence(const std::string& pattern);

// The file name of frame n of a sequence: the pattern's one %d, %Nd or %0Nd
// replaced by n. Empty when the pattern has no such conversion, more than
// one, or any other % than "%%".
std::string SequenceName(const std::string& pattern, int n);

// The picture made `factor` times larger, each pixel a factor x factor
// square, and its background pixels with it.
void ScaleUp(const BBitmap& pixels, const std::vector<uint8_t>* background, int factor, BBitmap* scaled,
             std::vector<uint8_t>* scaledBackground);
