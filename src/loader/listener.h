// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

class LatticeQF;
class MeshQF;
struct TextureQF;
struct TriangleQF;

// One thing the loader tells a listener while it reads a scene file: a
// statement it carried out, or something it passed over. The loader behaves
// the same with or without a listener; `qf check` turns the notes into
// warnings, so that it reports what the loader really did.
struct NoteQF {
  enum Kind : int32_t {
    // The statement was carried out. text: the name, word or file name it
    // read; number: the index or value it read (the first number).
    kCarried,
    // The first word of a line is no keyword, so the loader skipped the rest
    // of the line. keyword: the word as read (it may hold line feeds);
    // number: the bytes read for it, which are more than the keyword's
    // length when a NUL byte cut it short.
    kUnknownWord,
    // The statement needs a current object that is not there; its line was
    // consumed and nothing else happened. detail: a Need.
    kNoContext,
    // A read of the statement failed, so the statement was dropped and the
    // rest of the line discarded. number: the argument (1 for the first, 0
    // for the keyword itself); detail: a Failure; text: what stood where the
    // read stopped, up to the line feed (at most kTextShown characters).
    kUnreadable,
    // A separator skip or the line skip after the last argument discarded
    // more than its delimiter. text: what it discarded; detail: a Skip.
    kSkipped,
    // "Owner:" names no mesh of the current lattice. text: the name.
    kOwnerNotFound,
    // A "Triangle:" number names no vertex of the mesh: no corner is added.
    // number: the index.
    kCornerNotFound,
    // The last "Triangle:" number names no texture of the mesh: the
    // triangle stays without texture. number: the index.
    kTextureNotFound,
    // A sixth or later corner was read, looked up and dropped. number: the
    // index.
    kCornerDropped,
    // A sixth or later "Point:" was read and its point freed.
    kPointDropped,
    // "Mode:" with a word that names no mode: mode 0, never drawn. text: the
    // word.
    kUnknownMode,
    // "End:" with a word that ends nothing. text: the word.
    kEndsNothing,
    // The texel file of a "Prefix:" cannot be opened (or is no regular
    // file): the texture keeps its texels. text: the file name as written;
    // path: the file opened; cause: why.
    kTexelsMissing,
    // The texel file is shorter than width x height. text, path: as above;
    // number: the bytes it held; detail: the bytes wanted.
    kTexelsShort,
    // A "Triangle:" number was read from a later line than the one the
    // previous number stood on. number: that line.
    kRunsOn,
    // A "Triangle:" number is followed by a separator other than one space.
    // text: the separator.
    kSeparator,
    // The file ends where a number of the statement should stand: the
    // missing numbers read as 0 and the statement is carried out. Told once
    // per statement. number: the first argument missing.
    kCutShort,
    // Reading the texel file failed part way: the texels read stay, the one
    // where it stopped is 255, as for a short file. text, path, cause: as for
    // kTexelsMissing; number: the bytes read; detail: the bytes wanted.
    kTexelsUnreadable,
    // The texture is wider or higher (either sign) than the limit, so its
    // texel file is not read and the texture keeps its texels. text, path: as
    // for kTexelsMissing; number, detail: width and height; limit: the side
    // allowed.
    kTexelsOverSize,
    // The texel file would bring the texels of the scene past the budget:
    // it is not read and the texture keeps its texels. text, path: as for
    // kTexelsMissing; amount: the bytes the scene would hold; limit: the
    // budget.
    kTexelsOverBudget,
    // The texel buffer cannot be allocated: the file is not read and the
    // texture keeps its texels. text, path: as for kTexelsMissing; amount:
    // the bytes asked for.
    kTexelsOutOfMemory,
    // A NUL byte stands in a keyword or text read: the keyword, name or word
    // ends there. text: what is kept before it; number: the argument (0 for
    // the keyword); detail: the NUL's column in what was read, from 1.
    kNulByte,
    // The load was asked to stop (io::InterruptRequested): what follows is
    // not read.
    kInterrupted,
    // Memory ran out while the scene was built: what follows is not read.
    kOutOfMemory,
    // The records would pass the limit on their memory: what follows is not
    // read. amount: the bytes they would take; limit: the limit.
    kOverRecordLimit,
  };

  // What a statement needs that is missing (kNoContext).
  enum Need : int32_t { kNeedLattice, kNeedMesh, kNeedLatticeAndMesh, kNeedMeshOrLattice, kNeedTexture };

  // Why a read failed (kUnreadable).
  enum Failure : int32_t {
    kNoNumber,  // no number stands where one is read
    kTooWide,   // the number does not fit its width
    kTooLong,   // 80 or more characters stand before the delimiter
  };

  // Which skip discarded text (kSkipped).
  enum Skip : int32_t { kSeparatorSkip, kLineSkip };

  // kUnreadable shows at most this many characters of the rest of the line.
  static constexpr int kTextShown = 40;

  Kind kind = kCarried;
  int64_t line = 0;          // the line the statement starts on, from 1
  int64_t at = 0;            // the line the loader was on when it made the note
  const char* keyword = "";  // the statement's keyword, or the word read in its place
  const char* text = "";
  int32_t number = 0;
  int32_t detail = 0;
  // For the notes about texel files: the file as opened (the name taken
  // against the texel folder), why it failed, and the sizes of a limit hit.
  const char* path = "";
  const char* cause = "";
  int64_t amount = 0;
  int64_t limit = 0;
  // The loader's current objects after the statement; for a "Triangle:"
  // statement also the triangle it made.
  LatticeQF* lattice = nullptr;
  MeshQF* mesh = nullptr;
  TextureQF* texture = nullptr;
  TriangleQF* triangle = nullptr;
};

// Told by the loader what it does with each statement (FileQF::listener).
class ListenerQF {
 public:
  ListenerQF() = default;
  virtual ~ListenerQF() = default;
  ListenerQF(const ListenerQF&) = delete;
  ListenerQF& operator=(const ListenerQF&) = delete;

  virtual void Note(const NoteQF& note) = 0;
};
