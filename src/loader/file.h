// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "loader/limits.h"
#include "loader/listener.h"
#include "loader/lookup_index.h"
#include "loader/stream.h"
#include "loader/texel_files.h"
#include "scene/data.h"

// The scene registry extended by a reader for the scene file: Load reads one
// scene file from its start to its end and builds named lattices of named
// meshes, with their vertices, textures, triangles and placement, through
// the scene model's own operations. A texture can take its texels from a
// texel file that the scene file names.
//
// A scene file is one statement to a line: a keyword with its colon, one
// space and the arguments, ended by a line feed. What cannot be used is
// passed over without a word; a listener, when one is set, is told about it.
//
// Both files are read only as regular files and within limits: what a limit
// keeps out is never allocated, and the load goes on without it.
class FileQF : public DataQF {
 public:
  // A keyword, a word and every skipped stretch hold at most 79 characters;
  // 80 or more before the delimiter make the read fail.
  static constexpr int kTokenSize = 80;

  // How the last Load ended.
  enum LoadStatus : int32_t {
    kNotLoaded,    // Load has not run
    kLoaded,       // read to the end of the file
    kCannotOpen,   // the file cannot be opened, is no regular file, or is over the size limit
    kReadError,    // a read failed before the end; what came before it is loaded
    kInterrupted,  // io::InterruptRequested stopped the reading; what came before it is loaded
    kOutOfMemory,  // memory ran out; what came before it is loaded
    kOverLimit,    // the records would pass limits.recordBytes; what came before it is loaded
  };

  FileQF() = default;
  ~FileQF() override = default;

  // Reads the named scene file into this registry. False when the file
  // cannot be opened (the registry is then unchanged) or the reading stops
  // before the end (a read error, a request to stop, memory running out);
  // true once the end has been reached. loadStatus and loadError tell which.
  // The loop checks io::InterruptRequested before every statement.
  bool Load(const char* name);
  // The same for a scene file's text held in memory (not copied: it must
  // outlive the load), within the same size limit.
  bool LoadText(const std::string& text);

  // Carries out the statement whose keyword is in token; a line whose first
  // word is no keyword is skipped whole.
  void Token();

  // One handler per keyword; each reads its arguments from stream.
  void FileCreateLattice();  // "Lattice:"
  void CreateMesh();         // "Mesh:"
  void SetOwner();           // "Owner:"
  void SetOrigin();          // "Origin:"
  void DoRotate();           // "Rotate:"
  void DoScale();            // "Scale:"
  void DoTranslate();        // "Translate:"
  void CreateVertex();       // "Vertex:"
  void CreateTriangle();     // "Triangle:"
  void CreateTexture();      // "Texture:"
  void SetPoint();           // "Point:"
  void SetWidth();           // "Width:"
  void SetHeight();          // "Height:"
  void SetColor();           // "Color:"
  void SetMode();            // "Mode:"
  void TexturePrefix();      // "Prefix:"
  void End();                // "End:"

  // The scene file; null until Load opens it. It is closed when Load
  // returns and stays set.
  std::unique_ptr<SceneStreamQF> stream;
  // The keyword just read; also the words of "End:" and "Mode:" and the text
  // that separator and line skips discard.
  char token[kTokenSize] = {};
  LatticeQF* lattice = nullptr;  // the current lattice, not owned
  MeshQF* mesh = nullptr;        // the current mesh, not owned
  TextureQF* texture = nullptr;  // the current texture, not owned
  // Told what the loader does with each statement; not owned, may be null.
  ListenerQF* listener = nullptr;
  // Corners, textures and owners found by number or name; lookups.walk makes
  // them walk the lists instead (the same model, in quadratic time).
  LookupIndexQF lookups;

  // The folder relative texel file names are taken against; "" for the
  // current directory. LoadSceneFile (loader/scene_path.h) sets it to the
  // scene file's folder.
  std::string texelFolder;
  // What the load may read and allocate.
  LoadLimitsQF limits;
  // How the last Load ended, and why it failed when it did, as words to put
  // after "PROGRAM: FILE: " (the system's text for an errno, "is a FIFO, not
  // a regular file", "interrupted"); empty after a load that reached the end.
  LoadStatus loadStatus = kNotLoaded;
  std::string loadError;
  // Bytes of texels this load has attached, counted against
  // limits.texelBudget, and of the records it has made, against
  // limits.recordBytes.
  int64_t texelBytes = 0;
  int64_t recordBytes = 0;
  // The texel files the scene names, as this load found them
  // (texelFiles.List()); each is opened once for the whole load.
  TexelFilesQF texelFiles;

 private:
  // What every load starts from: no statement read, nothing counted.
  void StartLoad();
  // Reads statement after statement from the opened stream to its end.
  bool ReadStatements();

  // The reading primitives. Each returns false when its read fails: no
  // number where one is read, a number too wide for its kind, or 80 or more
  // characters before the delimiter. Meeting the end of the file is no
  // failure; a number that is not there by then reads as 0.
  bool ReadKeyword();
  bool ReadText(char* buffer);
  bool ReadI16(Coord& value);
  bool ReadI32(int32_t& value);
  bool ReadF32(float& value);
  bool ReadInteger(int64_t low, int64_t high, int64_t& value);
  bool SkipSeparator();
  // tell: whether text that the skip discards is told to the listener.
  bool SkipLine(bool tell = true);
  // The next character; the end of the file reads as a line feed.
  char ReadCharacter();
  // After a keyword or text read of `stored` bytes into buffer: tells a NUL
  // byte among them.
  void CheckNul(const char* buffer, std::streamsize stored);
  // The bytes the last getline stored (its count without the delimiter).
  std::streamsize Stored() const;
  // Reads the texel file into the texture's new buffer of count bytes.
  // Returns the bytes read.
  int32_t ReadTexels(io::InputFile& file, const std::string& path, const char* name, int32_t count);
  // Ends the load before the end of the file.
  void Stop(LoadStatus status, const std::string& why);
  // Counts a record of `bytes` about to be made; false, ending the load,
  // when it would pass the limit.
  bool Afford(int64_t bytes);
  // The stream failed before the end of the file.
  bool Failed() const;

  // x, y, z: three numbers with separator skips between them and the line
  // skip after the last.
  bool ReadTriple(Coord& x, Coord& y, Coord& z);
  bool ReadTriple(float& x, float& y, float& z);
  // One number and the line skip.
  bool ReadSingle(Coord& value);

  // After a failed read the statement is dropped: the stream's error is
  // cleared and the rest of the line, its line feed included, discarded.
  void Abandon(bool tell = true);
  // A statement whose context is missing; its line is already consumed.
  void NoContext(NoteQF::Need need);

  // Tells the listener, if there is one, with the statement's line and
  // keyword and the current objects.
  // at: the line the note is about, when not the one the loader is on.
  void Tell(NoteQF::Kind kind, const char* text = "", int32_t number = 0, int32_t detail = 0, int64_t at = 0);
  // Tells a note about a texel file.
  void TellTexels(NoteQF::Kind kind, const char* name, const std::string& path, const char* cause = "",
                  int32_t number = 0, int32_t detail = 0, int64_t amount = 0, int64_t limit = 0);
  // A number read met the end of the file where the number should stand.
  void CutShort();

  const char* keyword_ = "";                     // the keyword of the statement being read
  int64_t line_ = 0;                             // the line it starts on
  int32_t argument_ = 0;                         // the argument being read, from 1; 0 for the keyword
  NoteQF::Failure failure_ = NoteQF::kNoNumber;  // why the last failed read failed
  TriangleQF* triangle_ = nullptr;               // made by the "Triangle:" statement being read
  bool cutShort_ = false;                        // the statement has been told cut short
  int32_t wordBytes_ = 0;                        // the bytes read for the keyword
};
