// SPDX-License-Identifier: MIT
// The scene format's whole-number reading, held to the C++ library's own
// extraction of a long long, which the loader used before: value, stream
// state and what is left unread, on the damage scene files carry and on
// random strings of the characters that matter.
#include "loader/integer_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// Compares two ways of reading a long long from the same text, by the value stored, the stream
// state and the characters left over. ReadWith performs one read on a fresh stream, and
// ExpectAgreement calls it once with ReadWholeNumber and once with the stream's own operator. A
// fixed list and a run of generated strings both go through that pair. The last test instead reads
// several numbers from one stream, where each read starts at what the previous one left.
struct Read {
  long long value;
  std::ios::iostate state;
  std::string rest;
};

// Copies the state first, then clears it so that getline can still read after a failure or at the
// end of the text.
template <class Reader>
Read ReadWith(const std::string& text, Reader reader) {
  std::istringstream in(text);
  // The native read leaves 12345 for " ", where skipping white space meets the end before any
  // conversion, but stores 0 for "x7".
  long long value = 12345;  // shows whether a read left it unchanged
  reader(in, value);
  Read read{value, in.rdstate(), ""};
  in.clear();
  std::getline(in, read.rest, '\0');
  return read;
}

void ExpectAgreement(const std::string& input) {
  const Read mine = ReadWith(input, [](std::istream& in, long long& v) { ReadWholeNumber(in, v); });
  const Read native = ReadWith(input, [](std::istream& in, long long& v) { in >> v; });
  EXPECT_EQ(mine.value, native.value) << '"' << input << '"';
  EXPECT_EQ(mine.state, native.state) << '"' << input << '"';
  EXPECT_EQ(mine.rest, native.rest) << '"' << input << '"';
}

// The pairs around 9223372036854775807 and -9223372036854775808 sit on either side of the long
// long range. "\xff" and "7" are separate literals because a hexadecimal escape would otherwise
// take the 7 as a further digit.
constexpr const char* kInputs[] = {"",
                                   " ",
                                   "\t\n\v\f\r ",
                                   "7",
                                   "7 x",
                                   "  -7\n",
                                   "+7 x",
                                   "-",
                                   "+",
                                   "- 7",
                                   "+-7",
                                   "--7",
                                   "-+7",
                                   "007 x",
                                   "000",
                                   "-0",
                                   "0x12",
                                   "0X12",
                                   "012",
                                   "12abc",
                                   "1.5",
                                   ".5",
                                   "1,000",
                                   "1e3",
                                   "x7",
                                   "9223372036854775807 x",
                                   "9223372036854775808 x",
                                   "-9223372036854775808 x",
                                   "-9223372036854775809 x",
                                   "18446744073709551615 x",
                                   "18446744073709551616 x",
                                   "99999999999999999999999999999 5",
                                   "-99999999999999999999999999999",
                                   "0000000000000000000000000009223372036854775807",
                                   "32767",
                                   "-32769 x",
                                   "2147483648 x",
                                   "7\x00 8",
                                   "\xff"
                                   "7",
                                   "7\xff"};

TEST(ReadWholeNumber, AgreesWithTheNativeExtraction) {
  for (const char* input : kInputs) ExpectAgreement(input);
  // The length is given because a string built from the bare pointer would end at the leading NUL
  // and be empty.
  ExpectAgreement(std::string("\0 7", 3));
}

TEST(ReadWholeNumber, AgreesOnRandomStrings) {
  // The fixed seed repeats the same strings from run to run with a given library, so a failure can
  // be reproduced.
  std::mt19937 random(20261223);
  // 9 and 0 each appear four times, which makes long runs of nines and leading zeros more likely.
  constexpr char kAlphabet[] = "0123456789999000+- \n\tx.e";
  // Both ends are included: 0 gives the empty string, and 24 leaves room for more than the 19
  // digits of the largest value.
  std::uniform_int_distribution<int> length(0, 24);
  // The upper bound is included and sizeof counts the closing NUL: 25 bytes less 2 gives 23, the
  // index of the last real character.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    // The length is drawn once, in the loop's first clause, and not again for each character.
    for (int n = length(random); n > 0; --n) input += kAlphabet[pick(random)];
    ExpectAgreement(input);
  }
}

// The first read stops at the space and the second at the line feed; the next read skips each as
// leading white space. The third runs into the end of the text, which sets eofbit but is no
// failure.
TEST(ReadWholeNumber, ReadsNumbersBackToBack) {
  std::istringstream in("12 -3\n+4");
  long long a = 0, b = 0, c = 0;
  ReadWholeNumber(in, a);
  ReadWholeNumber(in, b);
  ReadWholeNumber(in, c);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 4);
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.fail());
}

}  // namespace
