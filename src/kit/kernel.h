// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Threads and timing.
//
// A thread is made suspended by spawn_thread and started by resume_thread.
// There is no way to stop a thread from outside: a thread ends by returning
// from its entry, and wait_for_thread joins it. Priorities are recorded for
// the reader; every thread runs at the process's normal priority.

using status_t = int32_t;
using thread_id = int32_t;
using thread_func = int32_t (*)(void*);
using bigtime_t = int64_t;  // microseconds

inline constexpr status_t B_OK = 0;
inline constexpr status_t B_ERROR = -1;
inline constexpr status_t B_BAD_THREAD_ID = -2;
inline constexpr status_t B_BAD_VALUE = -3;
// The system would not make another thread: no memory for its stack, or
// the process's limit of threads reached.
inline constexpr status_t B_NO_MORE_THREADS = -4;

inline constexpr int32_t B_NORMAL_PRIORITY = 10;
inline constexpr int32_t B_DISPLAY_PRIORITY = 15;

// A new suspended thread running entry(data) once resumed; its name (at most
// 15 characters are kept) shows in debuggers. Returns its id (> 0), or
// B_NO_MORE_THREADS when the system refuses one (ThreadError says why).
thread_id spawn_thread(thread_func entry, const char* name, int32_t priority, void* data);
status_t resume_thread(thread_id thread);
// Waits until the thread has returned and stores what its entry returned.
// A thread that was never resumed is started first so that it can end.
status_t wait_for_thread(thread_id thread, int32_t* exitValue);
// The calling thread's id, or 0 for a thread not made by spawn_thread.
thread_id find_thread(const char* name);
// Why the calling thread's last spawn_thread failed, as the system put it
// ("Resource temporarily unavailable"); empty when none failed.
const char* ThreadError();

status_t snooze(bigtime_t microseconds);
// Microseconds on a monotonic clock.
bigtime_t system_time();
