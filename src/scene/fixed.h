// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Number formats of the scene model and the renderer.
//
// Coordinates are 16-bit signed; a result stored into one keeps its low 16
// bits. Matrix entries and table values are 8.8 fixed point in 32 bits (256
// stands for 1.0). Products and sums wrap in 32 bits; the helpers below do the
// wrapping in unsigned arithmetic so that it is defined behaviour.

using Coord = int16_t;    // a 16-bit coordinate, angle or count
using Fixed8 = int32_t;   // 8.8 fixed point: kFixedOne is 1.0
using Fixed24 = int32_t;  // 24.8 fixed point: an edge position in 1/256 pixel

inline constexpr Fixed8 kFixedOne = 256;
inline constexpr int kFixedShift = 8;

// 32-bit two's-complement arithmetic that wraps instead of overflowing.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The low 16 bits of a value, as a signed coordinate (modular since C++20).
constexpr Coord Low16(int32_t v) {
  return static_cast<Coord>(v);
}

// 16-bit additions and negation of coordinates.
constexpr Coord Add16(Coord a, Coord b) {
  return Low16(WrapAdd(a, b));
}
constexpr Coord Neg16(Coord a) {
  return Low16(WrapSub(0, a));
}

// Arithmetic shift right by the fraction bits: rounds toward minus infinity.
constexpr int32_t FixedToInt(int32_t v) {
  return v >> kFixedShift;
}

// A float truncated toward zero to 32 bits. Out of range and NaN give the
// value the x86 conversion instruction produces (the "integer indefinite"),
// so that hostile scale factors have one defined result on every machine.
constexpr int32_t TruncToInt32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}
