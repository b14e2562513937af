// SPDX-License-Identifier: MIT
#include "platform/assimp/parsed_model.h"

#include <cstring>
#include <type_traits>

namespace {

// Packs a parse request or its result into one run of bytes and unpacks it again. Each Serialize
// appends its fields through a Writer, and the Deserialize beside it takes them from a Reader in
// the same order. The bytes hold no names or tags, so a field added to one must be added at the
// same place in the other. Plain values go as they lie in memory; arrays and texts follow a 64-bit
// count.
class Writer {
 public:
  template <class T>
  void Plain(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  template <class T>
  void Array(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    Plain(static_cast<uint64_t>(values.size()));
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  // The size goes first, so a text may hold any byte, zeros too: "abc" takes 8 + 3 = 11 bytes.
  void Text(const std::string& text) {
    Plain(static_cast<uint64_t>(text.size()));
    bytes_ += text;
  }
  void Texts(const std::vector<std::string>& texts) {
    Plain(static_cast<uint64_t>(texts.size()));
    for (const std::string& text : texts) Text(text);
  }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  bool Plain(T* value) {
    // at_ never passes the end, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < sizeof(T)) return false;
    std::memcpy(value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  template <class T>
  bool Array(std::vector<T>* values) {
    uint64_t count = 0;
    // Dividing the bytes left keeps a huge count from overflowing a product: with 20 bytes left,
    // 12-byte elements allow a count of 1.
    if (!Plain(&count) || count > (bytes_.size() - at_) / sizeof(T)) return false;
    values->resize(count);
    if (count > 0) std::memcpy(values->data(), bytes_.data() + at_, count * sizeof(T));
    at_ += count * sizeof(T);
    return true;
  }
  bool Text(std::string* text) {
    uint64_t size = 0;
    if (!Plain(&size) || size > bytes_.size() - at_) return false;
    text->assign(bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  bool Texts(std::vector<std::string>* texts) {
    uint64_t count = 0;
    // Each text takes at least the 8 bytes of its size, so a larger count is surely wrong and is
    // refused before resize reserves room for it.
    if (!Plain(&count) || count > bytes_.size() - at_) return false;
    texts->resize(count);
    for (std::string& text : *texts) {
      if (!Text(&text)) return false;
    }
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

std::string Serialize(const ParseRequestQF& request) {
  Writer w;
  w.Text(request.path);
  w.Text(request.model);
  w.Text(request.textureRoot);
  w.Plain(request.maxBytes);
  // Bytes gives a reference to a member, which would be copied without the move.
  return std::move(w.Bytes());
}

bool Deserialize(std::string_view bytes, ParseRequestQF* request) {
  Reader r(bytes);
  // Stops at the first field that fails, leaving the earlier ones filled in; bytes left over fail
  // too.
  return r.Text(&request->path) && r.Text(&request->model) && r.Text(&request->textureRoot) &&
         r.Plain(&request->maxBytes) && r.AtEnd();
}

std::string Serialize(const ParsedModelQF& parsed) {
  Writer w;
  const model::Mesh& mesh = parsed.mesh;
  w.Array(mesh.positions);
  w.Array(mesh.colors);
  w.Array(mesh.uvs);
  w.Array(mesh.faces);
  w.Plain(mesh.linearColors);
  w.Plain(mesh.tintTextures);
  // A material holds strings, so the list cannot go through Array: its count is written here and
  // its fields one by one.
  w.Plain(static_cast<uint64_t>(parsed.materials.size()));
  for (const ParsedMaterialQF& m : parsed.materials) {
    w.Plain(m.color);
    w.Text(m.texture);
    w.Plain(m.embedded);
    w.Plain(m.width);
    w.Plain(m.height);
    w.Text(m.bytes);
  }
  w.Plain(parsed.drops);
  w.Plain(parsed.sourceTriangles);
  w.Texts(parsed.notes);
  w.Texts(parsed.inputs);
  w.Text(parsed.error);
  return std::move(w.Bytes());
}

bool Deserialize(std::string_view bytes, ParsedModelQF* parsed) {
  Reader r(bytes);
  model::Mesh& mesh = parsed->mesh;
  uint64_t materials = 0;
  if (!r.Array(&mesh.positions) || !r.Array(&mesh.colors) || !r.Array(&mesh.uvs) || !r.Array(&mesh.faces) ||
      !r.Plain(&mesh.linearColors) || !r.Plain(&mesh.tintTextures) || !r.Plain(&materials) ||
      materials > bytes.size()) {
    return false;
  }
  parsed->materials.resize(materials);
  for (ParsedMaterialQF& m : parsed->materials) {
    if (!r.Plain(&m.color) || !r.Text(&m.texture) || !r.Plain(&m.embedded) || !r.Plain(&m.width) ||
        !r.Plain(&m.height) || !r.Text(&m.bytes)) {
      return false;
    }
  }
  return r.Plain(&parsed->drops) && r.Plain(&parsed->sourceTriangles) && r.Texts(&parsed->notes) &&
         r.Texts(&parsed->inputs) && r.Text(&parsed->error) && r.AtEnd();
}
