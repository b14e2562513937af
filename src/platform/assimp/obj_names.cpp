// SPDX-License-Identifier: MIT
#include "platform/assimp/obj_names.h"

#include <cctype>
#include <unordered_set>

namespace {

// Walks OBJ text line by line, either to count group lines and distinct material names or to turn
// the group lines into comments in place. Both passes share ForEachLine and IsGroupLine, so the
// lines counted are exactly those set aside. CheckObjMaterials needs only the counts.
bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Calls each(start of the line's first word, the line) for every line.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    size_t word = at;
    while (word < end && Blank(text[word])) ++word;
    each(word, text.substr(word, end - word));
    // Steps over the newline; after a last line without one this passes the size and ends the
    // loop.
    at = end + 1;
  }
}

// A line whose first word is "o" or "g".
bool IsGroupLine(std::string_view line) {
  // A blank line arrives empty, and a bare "g" may be followed by the '\r' of a CRLF ending.
  return !line.empty() && (line[0] == 'o' || line[0] == 'g') &&
         (line.size() == 1 || Blank(line[1]) || line[1] == '\r');
}

}  // namespace

ObjNamesQF CountObjNames(std::string_view text) {
  ObjNamesQF names;
  // The set holds views into text, not copies, so only its size leaves this function.
  std::unordered_set<std::string_view> materials;
  ForEachLine(text, [&](size_t, std::string_view line) {
    if (IsGroupLine(line)) {
      ++names.groups;
    } else if (line.rfind("usemtl", 0) == 0 && line.size() > 6 && Blank(line[6])) {
      std::string_view name = line.substr(7);
      while (!name.empty() && (Blank(name.front()))) name.remove_prefix(1);
      while (!name.empty() && (Blank(name.back()) || name.back() == '\r')) name.remove_suffix(1);
      materials.insert(name);
    }
  });
  names.materials = static_cast<int64_t>(materials.size());
  return names;
}

void SetGroupsAside(std::string& text) {
  ForEachLine(text, [&](size_t start, std::string_view line) {
    // One character replaces another ("o Cube" becomes "# Cube"), so offsets hold while the walk
    // goes on.
    if (IsGroupLine(line)) text[start] = '#';
  });
}

bool CheckObjMaterials(const ObjNamesQF& names, std::string* error) {
  if (names.materials <= kMaxObjMaterials) return true;
  *error = "it uses " + std::to_string(names.materials) + " materials, more than the " +
           std::to_string(kMaxObjMaterials) +
           " the importer reads (the library's reader takes time and memory " +
           "for each against all the others)";
  return false;
}
