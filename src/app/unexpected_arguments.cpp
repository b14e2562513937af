// SPDX-License-Identifier: MIT
#include "app/unexpected_arguments.h"

#include <algorithm>
#include <vector>

namespace {

// Names other programs give to what an option here does.
struct OtherNameQF {
  const char* other;
  const char* ours;
  const char* say;
};
constexpr OtherNameQF kOtherNames[] = {
    {"--width", "--size", "the picture's size is --size WxH"},
    {"--height", "--size", "the picture's size is --size WxH"},
    {"--resolution", "--size", "the picture's size is --size WxH"},
    {"--framerate", "--fps", "the frame rate is --fps N"},
    {"--frame-rate", "--fps", "the frame rate is --fps N"},
    {"--colors", "--palette", "the colours are --palette NAME|FILE"},
};

// The edits (insertions, deletions, changes) that make a into b.
size_t Distance(const std::string& a, const std::string& b) {
  // One row of the edit table is enough: row[j] is the distance from the part of a handled so far
  // to the first j characters of b. It starts with a empty, where j insertions are needed.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // At this point row[j] still belongs to the previous row, row[j - 1] already to this one,
      // and diagonal is the previous row's j - 1, saved before it was overwritten.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Whether app has an option that answers to name.
bool Has(const CLI::App& app, const std::string& name) {
  const std::vector<const CLI::Option*> options = app.get_options();
  return std::any_of(options.begin(), options.end(),
                     [&](const CLI::Option* option) { return option->check_name(name); });
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  // One past the limit, so that the strict test below still takes the limit itself: a word of 12
  // characters allows 4 edits and starts at 5. On a tie the earlier name stays.
  size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
  for (const std::string& name : names) {
    const size_t d = Distance(word, name);
    if (d < bestDistance) {
      best = name;
      bestDistance = d;
    }
  }
  return best;
}

std::string UnexpectedArguments(const CLI::App& app) {
  const std::vector<std::string> words = app.remaining();
  if (words.empty()) return "";
  const std::string& word = words.front();
  // A lone "-" is treated as a plain word, not as an option.
  if (word.size() < 2 || word[0] != '-') return "unexpected argument " + word;
  // "--width=300" is looked up as "--width"; without '=' find gives npos and the whole word is
  // kept.
  const std::string name = word.substr(0, word.find('='));
  std::string text = "unknown option " + name;
  for (const OtherNameQF& other : kOtherNames) {
    // The advice is given only if app really has the option it points to; otherwise the search for
    // a near name goes on.
    if (name == other.other && Has(app, other.ours)) return text + ": " + other.say;
  }
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 hands out long names without their dashes, so these are put back to compare with the
    // word as typed.
    for (const std::string& longName : option->get_lnames()) names.push_back("--" + longName);
  }
  const std::string nearest = NearestName(name, names);
  if (!nearest.empty()) text += "; did you mean " + nearest + "?";
  return text;
}
