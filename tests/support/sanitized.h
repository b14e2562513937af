// SPDX-License-Identifier: MIT
#pragma once

// Whether this test runs under AddressSanitizer or ThreadSanitizer, whose
// checks slow a program several times over: time bounds widen by it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// How many times slower a sanitized program may run than a plain one.
inline constexpr double kSanitizedSlowdown = 8;
