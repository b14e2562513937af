#include "loader/stream.h"

#include <locale>

SceneStreamQF::SceneStreamQF() : std::istream(nullptr) {
  rdbuf(&counter);
  // Numbers are read in the classic notation, whatever the program's locale.
  imbue(std::locale::classic());
  counter.file.pubimbue(std::locale::classic());
}

bool SceneStreamQF::Open(const char* name) {
  if (counter.file.open(name, std::ios::in) == nullptr) {
    setstate(std::ios::failbit);
    return false;
  }
  counter.lineFeeds = 0;
  clear();
  return true;
}
