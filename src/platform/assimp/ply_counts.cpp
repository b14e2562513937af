// SPDX-License-Identifier: MIT
#include "platform/assimp/ply_counts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <vector>

#include "io/input_file.h"
#include "io/interrupt.h"

namespace {

// The words of a text, one at a time.
class AsciiWords {
 public:
  explicit AsciiWords(std::string_view text) : text_(text) {}
  bool Next(std::string* word) {
    word->clear();
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (std::isspace(c) != 0) {
        if (!word->empty()) return true;
      } else {
        word->push_back(static_cast<char>(c));
      }
      ++at_;
    }
    return !word->empty();
  }
  int64_t Consumed() const { return static_cast<int64_t>(at_); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

bool CheckPlyHeader(std::string_view file, std::string* error) {
  constexpr int64_t kMaxHeader = int64_t{1} << 20;
  if (file.size() < 4 || file.compare(0, 3, "ply") != 0 ||
      std::isspace(static_cast<unsigned char>(file[3])) == 0)
    return true;  // not a PLY file
  const std::string_view header = file.substr(0, kMaxHeader);
  // The header ends at a line whose first word is end_header: the library's
  // reader, finding the word elsewhere only (or with more after it), loops
  // for ever.
  size_t end = std::string_view::npos;
  for (size_t at = header.find("end_header"); at != std::string_view::npos;
       at = header.find("end_header", at + 1)) {
    size_t start = at;
    while (start > 0 && (header[start - 1] == ' ' || header[start - 1] == '\t')) --start;
    const bool lineStart = start == 0 || header[start - 1] == '\n' || header[start - 1] == '\r';
    const size_t after = at + 10;
    const bool wordEnd =
        after >= header.size() || std::isspace(static_cast<unsigned char>(header[after])) != 0;
    if (lineStart && wordEnd) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) {
    *error = "its PLY header has no end_header line";
    if (static_cast<int64_t>(header.size()) >= kMaxHeader)
      *error += " in its first " + io::SizeText(kMaxHeader);
    return false;
  }
  size_t body = header.find('\n', end);
  body = body == std::string::npos ? header.size() : body + 1;
  const auto size = static_cast<int64_t>(file.size());
  const int64_t left = size - static_cast<int64_t>(body);
  std::istringstream lines(std::string(header.substr(0, end)));
  std::string line;
  bool ascii = true;
  // Each element's name, count and least bytes, the last one still growing
  // by its properties.
  struct Element {
    std::string name;
    uint64_t count = 0;
    uint64_t bytes = 0;
    std::vector<bool> lists;  // each property: a list or one value
  };
  std::vector<Element> elements;
  const auto typeSize = [](const std::string& type) -> uint64_t {
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
    if (type == "double" || type == "float64") return 8;
    return 4;  // int, uint, float and their sized names
  };
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      std::string kind;
      words >> kind;
      ascii = kind == "ascii";
    } else if (word == "element") {
      Element element;
      std::string count;
      words >> element.name >> count;
      if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos || count.size() > 19) {
        *error = "its PLY header gives element " + element.name + " the count \"" + count +
                 "\", not a whole number of elements";
        return false;
      }
      element.count = std::stoull(count);
      elements.push_back(element);
    } else if (word == "property" && !elements.empty()) {
      std::string type;
      words >> type;
      elements.back().lists.push_back(type == "list");
      if (type == "list") words >> type;  // the count's type: a list may be empty
      elements.back().bytes += typeSize(type);
    }
  }
  uint64_t needed = 0;
  for (const Element& element : elements) {
    const uint64_t each = ascii ? 1 : std::max<uint64_t>(element.bytes, 1);
    const uint64_t room = left > 0 ? static_cast<uint64_t>(left) - std::min<uint64_t>(needed, left) : 0;
    if (element.count > room / each) {
      *error = "its PLY header declares " + std::to_string(element.count) + " " + element.name +
               " elements, more than the " + std::to_string(room) +
               " bytes left for them can hold (at least " +
               (each == 1 ? std::string("1 byte") : std::to_string(each) + " bytes") + " each in " +
               (ascii ? "ascii)" : "binary)");
      return false;
    }
    needed += element.count * each;
  }
  if (!ascii) return true;
  // In ascii a list's length is only known on its line: each is held to the
  // bytes left after it, each value taking two at the least. The walk ends
  // where the text stops making sense; the library says why.
  // A file that ends before the elements its header declares is cut short:
  // the library would read the missing ones as zeros.
  AsciiWords words(file.substr(body));
  std::string word;
  const auto cut = [error](const Element& element, uint64_t i) {
    *error = "its PLY file ends after " + std::to_string(i) + " of the " + std::to_string(element.count) +
             " " + element.name + " elements its header declares: it is cut short";
    return false;
  };
  for (const Element& element : elements) {
    for (uint64_t i = 0; i < element.count; ++i) {
      if ((i & 0xffff) == 0 && io::InterruptRequested()) return true;  // the library stops at once
      for (const bool list : element.lists) {
        if (!words.Next(&word)) return cut(element, i);
        if (!list) continue;
        // A negative length is read as a vast one.
        const bool negative =
            word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) == std::string::npos;
        if (!negative &&
            (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos))
          return true;
        const uint64_t values = negative ? UINT64_MAX : std::stoull(word);
        const int64_t after = size - static_cast<int64_t>(body) - words.Consumed();
        if (values > static_cast<uint64_t>(std::max<int64_t>(after, 0)) / 2 + 1) {
          *error = "its " + element.name + " element " + std::to_string(i) + " has a list of " + word +
                   " values, more than the " + std::to_string(std::max<int64_t>(after, 0)) +
                   " bytes after it can hold";
          return false;
        }
        for (uint64_t v = 0; v < values; ++v) {
          if (!words.Next(&word)) return cut(element, i);
        }
      }
    }
  }
  return true;
}
