// SPDX-License-Identifier: MIT
#include "loader/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "io/input_file.h"
#include "io/interrupt.h"
#include "loader/float_reader.h"
#include "loader/integer_reader.h"
#include "loader/load_messages.h"
#include "loader/texel_path.h"
#include "scene/lattice.h"
#include "scene/mesh.h"
#include "scene/texture.h"
#include "scene/triangle.h"
#include "scene/vertex.h"

namespace {

// Reads a scene's text statement by statement and builds lattices, meshes, vertices, triangles and
// textures from it. ReadStatements reads a word up to a space, Token finds its handler in the
// table, and the handler reads the rest of the line and acts on the current lattice, mesh or
// texture, which earlier statements set. A line that cannot be read is dropped by Abandon and
// loading goes on, while Stop sets loadStatus and so ends the loop. Afford must approve each
// record before it is allocated, and Tell reports to the listener, if there is one.
struct KeywordQF {
  const char* word;
  void (FileQF::*handler)();
};

// The seventeen keywords, matched exactly, colon included.
constexpr KeywordQF kKeywords[] = {
    {"Lattice:", &FileQF::FileCreateLattice},
    {"Mesh:", &FileQF::CreateMesh},
    {"Owner:", &FileQF::SetOwner},
    {"Origin:", &FileQF::SetOrigin},
    {"Rotate:", &FileQF::DoRotate},
    {"Scale:", &FileQF::DoScale},
    {"Translate:", &FileQF::DoTranslate},
    {"Vertex:", &FileQF::CreateVertex},
    {"Triangle:", &FileQF::CreateTriangle},
    {"Texture:", &FileQF::CreateTexture},
    {"Point:", &FileQF::SetPoint},
    {"Width:", &FileQF::SetWidth},
    {"Height:", &FileQF::SetHeight},
    {"Color:", &FileQF::SetColor},
    {"Mode:", &FileQF::SetMode},
    {"Prefix:", &FileQF::TexturePrefix},
    {"End:", &FileQF::End},
};

// The texel given to the texel at which a short texel file ends: the low 8
// bits of the end-of-file value.
constexpr unsigned char kEndOfFileTexel = 255;

// The render mode a "Mode:" word names; 0, which is none, for any other word.
int32_t ModeNamed(const char* word) {
  if (std::strcmp(word, "kWireframe") == 0) return TextureQF::kWireframe;
  if (std::strcmp(word, "kPolygon") == 0) return TextureQF::kPolygon;
  if (std::strcmp(word, "kTexture") == 0) return TextureQF::kTexture;
  return 0;
}

}  // namespace

// Called first by both Load and LoadText. The stream is made anew, so no end-of-file or failure
// flag of an earlier load is carried over, and both budgets count from zero again.
void FileQF::StartLoad() {
  lookups.Clear();
  stream = std::make_unique<SceneStreamQF>();
  loadStatus = kNotLoaded;
  loadError.clear();
  texelBytes = 0;
  recordBytes = 0;
  texelFiles.Clear();
}

bool FileQF::Load(const char* name) {
  StartLoad();
  if (name == nullptr || !stream->Open(name, limits.sceneBytes)) {
    loadStatus = kCannotOpen;
    loadError = name == nullptr ? std::string(std::strerror(ENOENT))
                                : SceneOpenError(stream->OpenError(), stream->OpenStatus());
    return false;
  }
  return ReadStatements();
}

bool FileQF::LoadText(const std::string& text) {
  StartLoad();
  const auto size = static_cast<int64_t>(text.size());
  // A negative limit means none; a text of exactly the limit's size is still taken.
  if (limits.sceneBytes >= 0 && size > limits.sceneBytes) {
    loadStatus = kCannotOpen;
    loadError = SceneOpenError(
        "is " + io::SizeText(size) + ", more than the limit of " + io::SizeText(limits.sceneBytes),
        io::InputFile::kTooLarge);
    return false;
  }
  stream->OpenText(text);
  return ReadStatements();
}

// The per-statement fields are reset before each keyword, so a note cannot carry the argument
// number or triangle of the statement before. An unreadable statement is abandoned and the loop
// goes on; a loadStatus set by a handler leaves it.
bool FileQF::ReadStatements() {
  while (!stream->eof() && !stream->bad()) {
    if (io::InterruptRequested()) {
      Stop(kInterrupted, "interrupted");
      break;
    }
    line_ = stream->Line();
    keyword_ = token;
    argument_ = 0;
    triangle_ = nullptr;
    cutShort_ = false;
    try {
      if (!ReadKeyword()) {
        Abandon();
        continue;
      }
      // The end of the file right after the last line feed: nothing is left.
      if (token[0] == '\0' && wordBytes_ == 0 && stream->eof()) break;
      Token();
      // Handlers return nothing, so a changed loadStatus is how Stop, called from Afford, reaches
      // this loop.
      if (loadStatus != kNotLoaded) break;
    } catch (const std::bad_alloc&) {
      Stop(kOutOfMemory, "out of memory");
      break;
    }
  }

  // Entered when no handler stopped the load. Reaching the end counts as loaded only after an
  // interruption and a read error are ruled out, so a partly read scene is not taken for a whole
  // one.
  if (loadStatus == kNotLoaded) {
    if (stream->Interrupted()) {
      Stop(kInterrupted, "interrupted");
    } else if (!stream->ReadError().empty()) {
      Stop(kReadError, stream->ReadError());
    } else if (stream->eof()) {
      loadStatus = kLoaded;
    } else {
      Stop(kReadError, "a read error stopped the reading");
    }
  }
  stream->Close();
  texelFiles.CloseAll();
  return loadStatus == kLoaded;
}

// Sends a note itself for an interruption and for lack of memory. Afford sends its own, which
// carries the amounts, and a read error is left to loadStatus and loadError.
void FileQF::Stop(LoadStatus status, const std::string& why) {
  loadStatus = status;
  loadError = why;
  if (status == kInterrupted) Tell(NoteQF::kInterrupted, why.c_str());
  if (status == kOutOfMemory) Tell(NoteQF::kOutOfMemory, why.c_str());
}

// Reserves bytes before the caller allocates. A total equal to the limit passes: with 990 of 1000
// used, 10 more are granted and 11 stop the load. On refusal recordBytes is unchanged, and the
// caller just returns, since the status is already set.
bool FileQF::Afford(int64_t bytes) {
  if (recordBytes + bytes <= limits.recordBytes) {
    recordBytes += bytes;
    return true;
  }
  Stop(kOverLimit, "its records would need more than the limit of " + io::SizeText(limits.recordBytes) +
                       " (" + LoadLimitsQF::kRecordBytesOption + ")");
  if (listener != nullptr) {
    NoteQF note;
    note.kind = NoteQF::kOverRecordLimit;
    note.line = line_;
    note.at = stream->Line();
    note.keyword = keyword_;
    note.amount = recordBytes + bytes;
    note.limit = limits.recordBytes;
    listener->Note(note);
  }
  return false;
}

void FileQF::Token() {
  for (const KeywordQF& entry : kKeywords) {
    if (std::strcmp(token, entry.word) == 0) {
      keyword_ = entry.word;
      (this->*entry.handler)();
      return;
    }
  }
  // Told before the line is skipped, because SkipLine overwrites token and moves the stream on.
  Tell(NoteQF::kUnknownWord, "", wordBytes_);
  if (!SkipLine(false)) Abandon(false);
}

// --- reading primitives -----------------------------------------------------

bool FileQF::Failed() const {
  // Failure together with end of file is not counted here: the file simply ended, and the readers
  // then go on with what they have. Failure without it means a word too long, something that is no
  // number, or a read error.
  return stream->fail() && !stream->eof();
}

// The length of the last getline without its delimiter: "Mesh:" and its space count 6 and give 5,
// while the same word ending the file counts 5 and stays 5.
std::streamsize FileQF::Stored() const {
  std::streamsize count = stream->gcount();
  // A getline that met its delimiter counts it too.
  if (count > 0 && !stream->eof()) --count;
  return count;
}

void FileQF::CheckNul(const char* buffer, std::streamsize stored) {
  const auto kept = static_cast<std::streamsize>(std::strlen(buffer));
  // A NUL inside the text hides what follows it from the string functions. The detail is its
  // position counted from 1: for a, b, NUL, c, stored is 4, kept is 2 and the detail is 3.
  if (kept < stored) Tell(NoteQF::kNulByte, buffer, argument_, static_cast<int32_t>(kept) + 1);
}

bool FileQF::ReadKeyword() {
  wordBytes_ = 0;
  // The delimiter is a space, so a line feed does not end a keyword: an empty line before "Mesh:
  // a" gives a word starting with a line feed, which matches nothing in the table.
  stream->getline(token, kTokenSize, ' ');
  if (Failed()) {
    failure_ = NoteQF::kTooLong;
    return false;
  }
  wordBytes_ = static_cast<int32_t>(Stored());
  CheckNul(token, wordBytes_);
  return true;
}

bool FileQF::ReadText(char* buffer) {
  ++argument_;
  stream->getline(buffer, kTokenSize, '\n');
  if (Failed()) {
    failure_ = NoteQF::kTooLong;
    return false;
  }
  CheckNul(buffer, Stored());
  return true;
}

// Reads a number and checks it against low..high, both included. On false, value is untouched and
// failure_ holds the reason, which Abandon passes on in its note.
bool FileQF::ReadInteger(int64_t low, int64_t high, int64_t& value) {
  ++argument_;
  long long wide = 0;
  ReadWholeNumber(*stream, wide);
  // A failed extraction leaves 0 when no number stood there and the extreme
  // value when the digits overflowed.
  if (Failed()) {
    failure_ = wide != 0 ? NoteQF::kTooWide : NoteQF::kNoNumber;
    return false;
  }
  if (wide < low || wide > high) {
    failure_ = NoteQF::kTooWide;
    return false;
  }
  // Failed() was ruled out above, so a failure here comes with the end of the file. The value is
  // still taken, and the statement is reported as cut short.
  if (stream->fail()) CutShort();
  value = wide;
  return true;
}

bool FileQF::ReadI16(Coord& value) {
  int64_t wide = 0;
  if (!ReadInteger(std::numeric_limits<Coord>::min(), std::numeric_limits<Coord>::max(), wide)) return false;
  value = static_cast<Coord>(wide);
  return true;
}

bool FileQF::ReadI32(int32_t& value) {
  int64_t wide = 0;
  if (!ReadInteger(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), wide))
    return false;
  value = static_cast<int32_t>(wide);
  return true;
}

bool FileQF::ReadF32(float& value) {
  ++argument_;
  float number = 0.0f;
  ReadFloat(*stream, number);
  // A number out of the float range leaves the largest float, one that is
  // no number leaves 0.
  if (stream->fail() && (number != 0.0f || !stream->eof())) {
    failure_ = number != 0.0f ? NoteQF::kTooWide : NoteQF::kNoNumber;
    return false;
  }
  if (stream->fail()) CutShort();
  value = number;
  return true;
}

void FileQF::CutShort() {
  // One note a statement is enough, as each number after the end of the file would raise it again;
  // ReadStatements resets the flag.
  if (cutShort_) return;
  cutShort_ = true;
  Tell(NoteQF::kCutShort, "", argument_);
}

// Reads up to the next space, not just one character: in "12abc 7" the "abc" after the 12 is
// dropped and told, and reading goes on at the 7.
bool FileQF::SkipSeparator() {
  stream->getline(token, kTokenSize, ' ');
  if (Failed()) {
    failure_ = NoteQF::kTooLong;
    return false;
  }
  if (token[0] != '\0') Tell(NoteQF::kSkipped, token, 0, NoteQF::kSeparatorSkip);
  return true;
}

bool FileQF::SkipLine(bool tell) {
  stream->getline(token, kTokenSize, '\n');
  if (Failed()) {
    failure_ = NoteQF::kTooLong;
    return false;
  }
  if (tell && token[0] != '\0') Tell(NoteQF::kSkipped, token, 0, NoteQF::kLineSkip);
  return true;
}

char FileQF::ReadCharacter() {
  // The end of the file counts as a line feed, so a last "Triangle:" line without one still
  // finishes and gets its texture.
  char c = '\n';
  if (!stream->get(c)) return '\n';
  return c;
}

bool FileQF::ReadTriple(Coord& x, Coord& y, Coord& z) {
  // The && chain stops at the first failure, leaving the stream and failure_ as that step left
  // them for the caller's Abandon.
  return ReadI16(x) && SkipSeparator() && ReadI16(y) && SkipSeparator() && ReadI16(z) && SkipLine();
}

bool FileQF::ReadTriple(float& x, float& y, float& z) {
  return ReadF32(x) && SkipSeparator() && ReadF32(y) && SkipSeparator() && ReadF32(z) && SkipLine();
}

bool FileQF::ReadSingle(Coord& value) {
  return ReadI16(value) && SkipLine();
}

void FileQF::Abandon(bool tell) {
  // A read error of the file itself ends the load; it is not cleared.
  if (stream->bad()) return;
  // Until the failure flag is cleared, the stream refuses all reading, including the discarding
  // below.
  stream->clear();
  // Noted before discarding, so the note gives the line where reading failed and not the one after
  // it.
  const int64_t at = stream->Line();
  // Discard up to and including the next line feed, keeping the start of
  // what is discarded for the note.
  std::string shown;
  bool ended = false;
  while (shown.size() < static_cast<size_t>(NoteQF::kTextShown)) {
    const int c = stream->get();
    if (c == std::char_traits<char>::eof() || c == '\n') {
      ended = true;
      break;
    }
    shown += static_cast<char>(c);
  }
  // Skipped when the loop already met the line feed or the end; otherwise this would swallow the
  // next statement as well.
  if (!ended) stream->ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  if (tell) Tell(NoteQF::kUnreadable, shown.c_str(), argument_, failure_, at);
}

void FileQF::NoContext(NoteQF::Need need) {
  Tell(NoteQF::kNoContext, "", 0, need);
}

void FileQF::Tell(NoteQF::Kind kind, const char* text, int32_t number, int32_t detail, int64_t at) {
  if (listener == nullptr) return;
  NoteQF note;
  note.kind = kind;
  note.line = line_;
  // An at of 0 stands for the stream's present line; Abandon passes its own because it has read
  // past the place by then.
  note.at = at != 0 ? at : stream->Line();
  note.keyword = keyword_;
  note.text = text;
  note.number = number;
  note.detail = detail;
  note.lattice = lattice;
  note.mesh = mesh;
  note.texture = texture;
  note.triangle = triangle_;
  listener->Note(note);
}

// --- the handlers -------------------------------------------------------------
// Each but that of "Triangle:" reads its whole line first and acts after, so
// a statement with nothing to act on still consumes its line.

void FileQF::FileCreateLattice() {
  char name[kTokenSize];
  if (!ReadText(name)) return Abandon();
  // Asked for before anything is allocated, and covers the list node as well as the record itself.
  if (!Afford(sizeof(LatticeQF) + sizeof(Frame<LatticeQF>))) return;
  lattice = CreateLattice(name);
  Tell(NoteQF::kCarried, name);
}

void FileQF::CreateMesh() {
  char name[kTokenSize];
  if (!ReadText(name)) return Abandon();
  if (lattice == nullptr) return NoContext(NoteQF::kNeedLattice);
  if (!Afford(sizeof(MeshQF) + sizeof(Frame<MeshQF>))) return;
  mesh = new MeshQF();
  lattice->AddMesh(mesh, name);
  Tell(NoteQF::kCarried, name);
}

void FileQF::SetOwner() {
  char name[kTokenSize];
  if (!ReadText(name)) return Abandon();
  if (lattice == nullptr || mesh == nullptr) return NoContext(NoteQF::kNeedLatticeAndMesh);
  // Looked up as the scene stands now, so the owner has to be declared before the statement that
  // names it.
  MeshQF* owner = lookups.Mesh(*lattice, name);
  if (owner == nullptr) return Tell(NoteQF::kOwnerNotFound, name);
  mesh->Owner(owner);
  Tell(NoteQF::kCarried, name);
}

void FileQF::SetOrigin() {
  Coord x = 0, y = 0, z = 0;
  if (!ReadTriple(x, y, z)) return Abandon();
  // An open mesh goes before the lattice. The cast gives both arms of the conditional the common
  // type MorphQF*.
  MorphQF* target = mesh != nullptr ? static_cast<MorphQF*>(mesh) : lattice;
  if (target == nullptr) return NoContext(NoteQF::kNeedMeshOrLattice);
  target->Origin(x, y, z);
  Tell(NoteQF::kCarried, "", x);
}

void FileQF::DoRotate() {
  Coord x = 0, y = 0, z = 0;
  if (!ReadTriple(x, y, z)) return Abandon();
  if (mesh != nullptr) {
    mesh->Rotate(x, y, z);
  } else if (lattice != nullptr) {
    lattice->Rotate(x, y, z);
  } else {
    // With no mesh or lattice open, the rotation goes to the DataQF part of this object, where
    // "Origin:" and "Scale:" would report a missing target.
    DataQF::Rotate(x, y, z);
  }
  Tell(NoteQF::kCarried, "", x);
}

void FileQF::DoScale() {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (!ReadTriple(x, y, z)) return Abandon();
  MorphQF* target = mesh != nullptr ? static_cast<MorphQF*>(mesh) : lattice;
  if (target == nullptr) return NoContext(NoteQF::kNeedMeshOrLattice);
  target->Scale(x, y, z);
  Tell(NoteQF::kCarried);
}

void FileQF::DoTranslate() {
  Coord x = 0, y = 0, z = 0;
  if (!ReadTriple(x, y, z)) return Abandon();
  if (mesh != nullptr) {
    mesh->Translate(x, y, z);
  } else if (lattice != nullptr) {
    lattice->Translate(x, y, z);
  } else {
    DataQF::Translate(x, y, z);
  }
  Tell(NoteQF::kCarried, "", x);
}

void FileQF::CreateVertex() {
  int32_t index = 0;
  Coord x = 0, y = 0, z = 0;
  if (!(ReadI32(index) && SkipSeparator() && ReadTriple(x, y, z))) return Abandon();
  // Checked once the line is read but before the vertex is made, so no vertex is allocated without
  // a mesh to take it.
  if (mesh == nullptr) return NoContext(NoteQF::kNeedMesh);
  if (!Afford(sizeof(VertexQF) + sizeof(Applicant<VertexQF>))) return;
  mesh->AddVertex(new VertexQF(x, y, z), index);
  Tell(NoteQF::kCarried, "", index);
}

// The one statement of variable length: the index, then numbers each
// followed by one character; the number followed by the line feed names the
// texture, those before it the corners. The triangle is made and registered
// before its corners are read, so a failed read keeps the corners read
// before it, and the triangle gets no texture.
void FileQF::CreateTriangle() {
  if (mesh == nullptr || lattice == nullptr) {
    NoContext(NoteQF::kNeedLatticeAndMesh);
    // The missing mesh or lattice has been told already, so the rest of the line is dropped
    // without a second note.
    if (!SkipLine(false)) Abandon(false);
    return;
  }
  int32_t index = 0;
  if (!ReadI32(index)) return Abandon();
  if (!Afford(sizeof(TriangleQF) + sizeof(Applicant<TriangleQF>) + sizeof(Entry<TriangleQF>))) return;
  triangle_ = new TriangleQF();
  mesh->AddTriangle(triangle_, index);
  RegisterTriangle(triangle_);
  Tell(NoteQF::kCarried, "", index);
  // An index with nothing after it is a complete statement: the triangle stays in the mesh without
  // corners or texture.
  if (ReadCharacter() == '\n') return;

  for (;;) {
    const int64_t before = stream->Line();
    int32_t number = 0;
    const bool read = ReadI32(number);
    // Reading a number can pass over a line feed, as when the line ends in a space. The next
    // line's numbers then belong to this triangle, which the note makes known.
    if (stream->Line() != before) Tell(NoteQF::kRunsOn, "", static_cast<int32_t>(stream->Line()));
    if (!read) return Abandon();
    const char separator = ReadCharacter();
    if (separator == '\n') {
      // The last number of the line: "Triangle: 0 4 5 6 2" makes triangle 0 with corners 4, 5 and
      // 6 and texture 2.
      Applicant<TextureQF>* node = lookups.Texture(*mesh, number);
      if (node == nullptr) return Tell(NoteQF::kTextureNotFound, "", number);
      triangle_->AddTexture(node->item);
      return;
    }
    if (separator != ' ') {
      const char shown[2] = {separator, '\0'};
      // Another character is told but still parts the numbers, so "4,5" gives corner 4 and reading
      // goes on at 5.
      Tell(NoteQF::kSeparator, shown);
    }
    Applicant<VertexQF>* node = lookups.Vertex(*mesh, number);
    if (node == nullptr) {
      Tell(NoteQF::kCornerNotFound, "", number);
    } else {
      if (triangle_->vertexCount == TriangleQF::kMaxCorners) Tell(NoteQF::kCornerDropped, "", number);
      triangle_->AddVertex(node->item);
    }
  }
}

void FileQF::CreateTexture() {
  Coord index = 0;
  if (!ReadSingle(index)) return Abandon();
  if (mesh == nullptr) return NoContext(NoteQF::kNeedMesh);
  if (!Afford(sizeof(TextureQF) + sizeof(Applicant<TextureQF>))) return;
  // Becomes the current texture, which the point, size, colour, mode and prefix statements act on
  // until another is made or "End: Texture" clears it.
  texture = new TextureQF();
  mesh->AddTexture(texture, index);
  Tell(NoteQF::kCarried, "", index);
}

void FileQF::SetPoint() {
  Coord u = 0, v = 0;
  if (!(ReadI16(u) && SkipSeparator() && ReadI16(v) && SkipLine())) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  // The texture keeps five points and owns them; a sixth would not be taken,
  // so none is made for it.
  if (texture->pointCount >= TextureQF::kMaxPoints) return Tell(NoteQF::kPointDropped, "", u);
  if (!Afford(sizeof(VertexQF))) return;
  texture->AddVertex(new VertexQF(u, v));
  Tell(NoteQF::kCarried, "", u);
}

void FileQF::SetWidth() {
  Coord w = 0;
  if (!ReadSingle(w)) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  texture->width = w;
  Tell(NoteQF::kCarried, "", w);
}

void FileQF::SetHeight() {
  Coord h = 0;
  if (!ReadSingle(h)) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  texture->height = h;
  Tell(NoteQF::kCarried, "", h);
}

void FileQF::SetColor() {
  Coord c = 0;
  if (!ReadSingle(c)) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  texture->color = static_cast<unsigned char>(c);  // the low 8 bits: -1 gives 255, 300 gives 44
  Tell(NoteQF::kCarried, "", c);
}

void FileQF::SetMode() {
  if (!ReadText(token)) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  const int32_t mode = ModeNamed(token);
  // An unknown word is handed on as mode 0 and told as such; it does not leave the statement
  // without effect.
  texture->SetMode(static_cast<TextureQF::RenderMode>(mode));
  Tell(mode == 0 ? NoteQF::kUnknownMode : NoteQF::kCarried, token, mode);
}

// Like Tell, with the fields that texel files need: path, cause, amount and limit. Number and
// detail depend on the kind: width and height for a refused texture, texels read and texels wanted
// for a short or unreadable file.
void FileQF::TellTexels(NoteQF::Kind kind, const char* name, const std::string& path, const char* cause,
                        int32_t number, int32_t detail, int64_t amount, int64_t limit) {
  if (listener == nullptr) return;
  NoteQF note;
  note.kind = kind;
  note.line = line_;
  note.at = stream->Line();
  note.keyword = keyword_;
  note.text = name;
  note.number = number;
  note.detail = detail;
  note.path = path.c_str();
  note.cause = cause;
  note.amount = amount;
  note.limit = limit;
  note.lattice = lattice;
  note.mesh = mesh;
  note.texture = texture;
  listener->Note(note);
}

// The texel file: width x height raw palette indices, row after row, read
// from the file named, a relative name taken against texelFolder. The buffer
// is attached whole and zero-filled, so texels that a short file does not
// reach are 0; the one at which it ends is 255.
//
// A texture past the side limit or the scene's texel budget, and a texel
// file that cannot be opened as a regular file, leave the texture as it was:
// nothing is allocated and nothing read.
void FileQF::TexturePrefix() {
  char name[kTokenSize];
  if (!ReadText(name)) return Abandon();
  if (texture == nullptr) return NoContext(NoteQF::kNeedTexture);
  const std::string path = TexelPath(texelFolder, name);
  // Entered before the checks below, so the file is on record even when its texture is refused.
  TexelFileQF& named = texelFiles.Named(name, path, line_);

  const int32_t width = texture->width;
  const int32_t height = texture->height;
  // Absolute values, because two negative sides multiply to a positive count: -4 x -4 would ask
  // for 16 texels.
  if (std::abs(width) > limits.textureSide || std::abs(height) > limits.textureSide) {
    return TellTexels(NoteQF::kTexelsOverSize, name, path, "", width, height, 0, limits.textureSide);
  }
  const int32_t count = WrapMul(texture->width, texture->height);
  // What would be held after the swap, so the texture's present buffer is taken off: with 1000
  // held, 100 of them by this texture, a new 256 gives 1156.
  const int64_t held = texelBytes + (count > 0 ? count : 0) - texture->pixelCount;
  if (count > 0 && held > limits.texelBudget) {
    return TellTexels(NoteQF::kTexelsOverBudget, name, path, "", width, height, held, limits.texelBudget);
  }

  std::string error;
  io::InputFile* file = texelFiles.Open(path, &error);
  if (file == nullptr) {
    // An error is kept just for a file that has not been opened yet; a later failure does not
    // overwrite an earlier success.
    if (!named.opened) named.error = error;
    return TellTexels(NoteQF::kTexelsMissing, name, path, error.c_str());
  }
  named.opened = true;
  named.error.clear();
  // A count of 0 or less attaches an empty buffer in place of any earlier one.
  texelBytes -= texture->pixelCount;
  try {
    texture->AttachPixels(count);
  } catch (const std::bad_alloc&) {
    return TellTexels(NoteQF::kTexelsOutOfMemory, name, path, "out of memory", width, height, count);
  }
  texelBytes += texture->pixelCount;
  Tell(NoteQF::kCarried, name, count);
  // Several textures may name one file, so the largest amount read for any of them is kept: 4096
  // and then 1024 stays 4096.
  if (count > 0) named.bytesRead = std::max<int64_t>(named.bytesRead, ReadTexels(*file, path, name, count));
}

// Repeats Read until count texels are in, since one call may return fewer. With count 16 and a
// file of 10 bytes, texels 0 to 9 are read, texel 10 becomes 255 and 11 to 15 stay 0. The loop
// keeps got below count wherever a texel is marked, so the write stays inside the buffer.
int32_t FileQF::ReadTexels(io::InputFile& file, const std::string& path, const char* name, int32_t count) {
  int32_t got = 0;
  while (got < count) {
    const int64_t read = file.Read(texture->pixels + got, count - got);
    if (read < 0) {
      texture->pixels[got] = kEndOfFileTexel;
      TellTexels(NoteQF::kTexelsUnreadable, name, path, file.Error().c_str(), got, count);
      return got;
    }
    // Zero bytes mean the end of the file; the test after the loop tells a short file from a full
    // one.
    if (read == 0) break;
    got += static_cast<int32_t>(read);
  }
  if (got < count) {
    texture->pixels[got] = kEndOfFileTexel;
    TellTexels(NoteQF::kTexelsShort, name, path, "", got, count);
  }
  return got;
}

// Closes the named kind alone and deletes nothing: after "End: Lattice" an open mesh or texture is
// still current and needs its own "End:".
void FileQF::End() {
  if (!ReadText(token)) return Abandon();
  if (std::strcmp(token, "Lattice") == 0) {
    lattice = nullptr;
  } else if (std::strcmp(token, "Mesh") == 0) {
    mesh = nullptr;
  } else if (std::strcmp(token, "Texture") == 0) {
    texture = nullptr;
  } else {
    return Tell(NoteQF::kEndsNothing, token);
  }
  Tell(NoteQF::kCarried, token);
}
