// SPDX-License-Identifier: MIT
#include "loader/float_reader.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Gathers a number's characters straight from the stream buffer, then has strtof convert them.
// Because the scan admits only signs, digits, a point and an exponent mark, strtof never meets hex
// or "inf".
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void ReadFloat(std::istream& in, float& value) {
  const std::istream::sentry sentry(in);
  if (!sentry) return;
  std::streambuf& buffer = *in.rdbuf();
  using traits = std::char_traits<char>;
  const auto eof = traits::eof();

  std::string taken;
  int c = buffer.sgetc();
  // The next character, after the current one is taken.
  const auto next = [&] {
    buffer.sbumpc();
    c = buffer.sgetc();
  };

  if (c == '+' || c == '-') {
    taken += static_cast<char>(c);
    next();
  }
  bool mantissa = false;
  // Collapses leading zeros, so "0007" is gathered as "07"; mantissa is set here so that "0e5" may
  // still take its exponent.
  while (c == '0') {
    if (!mantissa) taken += '0';
    mantissa = true;
    next();
  }
  bool point = false;
  bool exponent = false;
  while (c != eof) {
    if (IsDigit(c)) {
      taken += static_cast<char>(c);
      mantissa = true;
    } else if (c == '.' && !point && !exponent) {
      taken += '.';
      point = true;
    } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
      taken += 'e';
      exponent = true;
      next();
      if (c == '+' || c == '-') {
        taken += static_cast<char>(c);
      } else {
        // c already holds the character after the "e"; the next() below would lose the 5 of "1e5".
        continue;
      }
    } else {
      break;
    }
    next();
  }

  std::ios::iostate state = std::ios::goodbit;
  char* end = nullptr;
  const float number = std::strtof(taken.c_str(), &end);
  constexpr float kLargest = std::numeric_limits<float>::max();
  // For "1e" strtof stops at the "e", so end falls short of the terminator.
  if (end == taken.c_str() || *end != '\0') {
    value = 0.0f;
    state |= std::ios::failbit;
  } else if (number > kLargest || number < -kLargest) {
    value = number > 0 ? kLargest : -kLargest;
    state |= std::ios::failbit;
  } else {
    value = number;
  }
  if (c == eof) state |= std::ios::eofbit;
  in.setstate(state);
}
