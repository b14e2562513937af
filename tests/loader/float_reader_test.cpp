// SPDX-License-Identifier: MIT
// The scene format's float reading, held to what the native C++ library's
// float extraction does (the frames were matched against it) and, for the
// cases where C++ libraries disagree, to the values written out.
#include "loader/float_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Runs one text through a float reader and keeps three results: the bits stored, the stream state
// and the text left unread. The first test passes each input to both ReadFloat and the stream's
// own extraction and expects the three to match. The second holds ReadFloat alone to a written
// table. Both share ReadWith, which gives every read a fresh stream, so no case depends on the one
// before it.
struct Read {
  // Compared as an integer because float equality would take -0 for 0 and would never match a NaN
  // with itself.
  uint32_t bits;
  std::ios::iostate state;
  std::string rest;
};

// Takes the reader as a callable, so that both ways of reading go through the same steps. The
// state has to be copied before the stream is cleared, and the rest can only be collected after
// that.
template <class Reader>
Read ReadWith(const std::string& text, Reader reader) {
  std::istringstream in(text);
  // Starts at zero, so a reader that fails without storing shows the same bits as one that stores
  // 0.
  float value = 0.0f;
  reader(in, value);
  Read read{0, in.rdstate(), ""};
  std::memcpy(&read.bits, &value, sizeof value);
  // A stream with failbit or eofbit set gives getline nothing. Without this the rest would be
  // empty after every failed read, and "inf x" could not show that its letters were left in place.
  in.clear();
  // With NUL as the delimiter, line feeds stay in the rest: "7e+05\n" leaves "\n".
  std::getline(in, read.rest, '\0');
  return read;
}

// Inputs from the scene files' damage: hexadecimal and named numbers, a
// second exponent or point, lone signs, overflow and underflow, white space.
constexpr const char* kInputs[] = {"1.5e1.5 x",
                                   "0x1p3 x",
                                   "000000000001.5 x",
                                   "1e 2",
                                   "1e+ 2",
                                   "1e999 x",
                                   "-1e999 x",
                                   "1e-999 x",
                                   "inf x",
                                   "nan x",
                                   "+.5 x",
                                   "-. x",
                                   ". x",
                                   "1.5.5 x",
                                   "1,5 x",
                                   "0x10 x",
                                   "12abc x",
                                   "+-1 x",
                                   "--1 x",
                                   "1E3 x",
                                   "1e3e3 x",
                                   "3.4028235e38 x",
                                   "3.4028236e38 x",
                                   "1.17549435e-38 x",
                                   "1e-45 x",
                                   "0x x",
                                   "0X1 x",
                                   "1p3 x",
                                   "1i x",
                                   "e5 x",
                                   "  7 x",
                                   "\t7 x",
                                   "\n\r7 x",
                                   "",
                                   " ",
                                   "5",
                                   ".",
                                   "-",
                                   "1e",
                                   "1e-",
                                   "00x1 x",
                                   "1.e5 x",
                                   "-0 x",
                                   "0000 x",
                                   "0.000000000000000000000000000000000000000000001",
                                   "123456789012345678901234567890 x",
                                   "1.2.3",
                                   "7e+05\n",
                                   "-.5e-1 x",
                                   "+0e0"};

TEST(ReadFloat, AgreesWithTheNativeExtraction) {
  for (const char* input : kInputs) {
    const Read mine = ReadWith(input, [](std::istream& in, float& v) { ReadFloat(in, v); });
    const Read native = ReadWith(input, [](std::istream& in, float& v) { in >> v; });
    EXPECT_EQ(mine.bits, native.bits) << '"' << input << '"';
    EXPECT_EQ(mine.state, native.state) << '"' << input << '"';
    EXPECT_EQ(mine.rest, native.rest) << '"' << input << '"';
  }
}

TEST(ReadFloat, TakesOnlySignDigitsPointAndExponent) {
  struct Case {
    const char* input;
    float value;
    std::ios::iostate state;
    const char* rest;
  };
  // A number out of range stores the largest finite value with its sign and sets failbit, so
  // "1e999 x" gives kMax and not infinity.
  constexpr float kMax = std::numeric_limits<float>::max();
  // In "1.5e1.5 x" the exponent ends at the second point, which gives 1.5 times 10, or 15, and
  // leaves ".5 x". "1e x" takes the e, finds no digit and fails with 0. "2.5" succeeds but touches
  // the end, hence eofbit alone.
  const Case cases[] = {
      {"0x1p3 x", 0.0f, std::ios::goodbit, "x1p3 x"},
      {"1.5e1.5 x", 15.0f, std::ios::goodbit, ".5 x"},
      {"1e3e3 x", 1000.0f, std::ios::goodbit, "e3 x"},
      {"inf x", 0.0f, std::ios::failbit, "inf x"},
      {"12abc x", 12.0f, std::ios::goodbit, "abc x"},
      {"1e999 x", kMax, std::ios::failbit, " x"},
      {"-1e999 x", -kMax, std::ios::failbit, " x"},
      {"1e x", 0.0f, std::ios::failbit, " x"},
      {"2.5", 2.5f, std::ios::eofbit, ""},
      {"  ", 0.0f, std::ios::failbit | std::ios::eofbit, ""},
  };
  for (const Case& c : cases) {
    const Read read = ReadWith(c.input, [](std::istream& in, float& v) { ReadFloat(in, v); });
    uint32_t want = 0;
    std::memcpy(&want, &c.value, sizeof want);
    EXPECT_EQ(read.bits, want) << '"' << c.input << '"';
    // Compares the whole state, so a stray eofbit fails the case as much as a missing failbit.
    EXPECT_EQ(read.state, c.state) << '"' << c.input << '"';
    EXPECT_EQ(read.rest, c.rest) << '"' << c.input << '"';
  }
}

}  // namespace
