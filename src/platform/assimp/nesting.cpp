// SPDX-License-Identifier: MIT
#include "platform/assimp/nesting.h"

#include <cctype>
#include <cstdint>

namespace {

// Scans text once, counting only depth, so that a parser which descends a call per level is not
// given text nested too deep. CheckNesting picks the JSON or the XML scan by the first significant
// character, and either one stops at the first level past kMaxNesting, where Refusal words the
// reason. Other text passes unscanned, and true does not mean well formed.
std::string Refusal(const char* what, int64_t line) {
  return std::string("its ") + what + " nests deeper than " + std::to_string(kMaxNesting) +
         " levels at line " + std::to_string(line) + ", more than the importer reads";
}

// Arrays and objects; brackets inside strings do not count.
bool CheckJson(std::string_view text, std::string* error) {
  int depth = 0;
  int64_t line = 1;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      // The escaped character is skipped unseen: in "a\"[" the inner quote does not end the
      // string, so the bracket stays uncounted.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) {
        *error = Refusal("JSON", line);
        return false;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// Elements: an opening tag goes down a level, a closing or self-closing one
// comes back; declarations, comments, processing instructions and CDATA
// are skipped whole.
bool CheckXml(std::string_view text, std::string* error) {
  int depth = 0;
  int64_t line = 1;
  const auto skipTo = [&](size_t from, std::string_view end) {
    const size_t found = text.find(end, from);
    // Without its end mark, a construct runs to the end of the text, which also ends the caller's
    // loop.
    const size_t stop = found == std::string_view::npos ? text.size() : found + end.size();
    // The main loop never visits what is skipped, so its newlines are counted here.
    for (size_t k = from; k < stop; ++k) line += text[k] == '\n' ? 1 : 0;
    return stop;
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (c != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    // Comments and CDATA come before the plain "<!" case, which would end "<!--a>b-->" at its
    // first '>'.
    if (rest.rfind("<!--", 0) == 0) {
      i = skipTo(i, "-->");
    } else if (rest.rfind("<![CDATA[", 0) == 0) {
      i = skipTo(i, "]]>");
    } else if (rest.rfind("<?", 0) == 0 || rest.rfind("<!", 0) == 0) {
      i = skipTo(i, ">");
    } else if (rest.rfind("</", 0) == 0) {
      depth -= depth > 0 ? 1 : 0;
      i = skipTo(i, ">");
    } else {
      const size_t end = skipTo(i, ">");
      // "<a/>" ends in "/>", so the test stops before ++depth and no level is added.
      if (!(end >= 2 && text[end - 1] == '>' && text[end - 2] == '/') && ++depth > kMaxNesting) {
        *error = Refusal("XML", line);
        return false;
      }
      i = end;
    }
  }
  return true;
}

}  // namespace

bool CheckNesting(std::string_view text, std::string* error) {
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])) != 0) ++first;
  // A byte order mark may lead the text.
  if (text.substr(first, 3) == "\xEF\xBB\xBF") first += 3;
  if (first >= text.size()) return true;
  if (text[first] == '{' || text[first] == '[') return CheckJson(text.substr(first), error);
  if (text[first] == '<') return CheckXml(text.substr(first), error);
  return true;
}
