// SPDX-License-Identifier: MIT
#include "app/help_format.h"

#include <memory>
#include <sstream>

namespace {

class WrappingFormatter : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override {
    return WrapText(CLI::Formatter::make_option_desc(option), kHelpWidth);
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(true), WrapText(sub->get_description(), kHelpWidth),
                             get_column_width());
    return out.str();
  }
};

}  // namespace

std::string WrapText(const std::string& text, size_t width) {
  // The text is one paragraph: its line breaks are where it was cut to fit
  // the source, and it is flowed again to fit the terminal.
  std::string wrapped;
  size_t column = 0;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (column > 0 && column + 1 + word.size() > width) {
      wrapped += '\n';
      column = 0;
    } else if (column > 0) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
  }
  return wrapped;
}

void UseWrappedHelp(CLI::App& app) {
  app.formatter(std::make_shared<WrappingFormatter>());
}
