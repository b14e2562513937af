// SPDX-License-Identifier: MIT
#include "loader/integer_reader.h"

#include <limits>

void ReadWholeNumber(std::istream& in, long long& value) {
  const std::istream::sentry sentry(in);
  if (!sentry) return;
  std::streambuf& buffer = *in.rdbuf();
  using traits = std::char_traits<char>;
  const auto eof = traits::eof();

  int c = buffer.sgetc();
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    buffer.sbumpc();
    c = buffer.sgetc();
  }
  // The magnitude is gathered unsigned, so the most negative number, whose
  // magnitude no long long holds, is read like the others.
  using Magnitude = unsigned long long;
  const Magnitude largest = negative ? Magnitude{1} << 63 : Magnitude{std::numeric_limits<long long>::max()};
  Magnitude magnitude = 0;
  bool digits = false;
  bool overflow = false;
  while (c >= '0' && c <= '9') {
    const auto digit = static_cast<Magnitude>(c - '0');
    digits = true;
    if (magnitude > largest / 10 || magnitude * 10 > largest - digit) {
      overflow = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
    buffer.sbumpc();
    c = buffer.sgetc();
  }

  std::ios::iostate state = std::ios::goodbit;
  if (!digits) {
    value = 0;
    state |= std::ios::failbit;
  } else if (overflow) {
    value = negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    state |= std::ios::failbit;
  } else {
    // Two's complement negation in unsigned, converted back: exact for every
    // magnitude up to 2^63.
    value = static_cast<long long>(negative ? Magnitude{0} - magnitude : magnitude);
  }
  if (c == eof) state |= std::ios::eofbit;
  in.setstate(state);
}
