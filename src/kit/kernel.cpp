// SPDX-License-Identifier: MIT
#include "kit/kernel.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace {

// One spawned thread: it waits at its gate until resumed.
struct ThreadRecord {
  thread_id id = 0;
  std::string name;
  thread_func entry = nullptr;
  void* data = nullptr;
  bool resumed = false;
  int32_t exitValue = 0;
  std::thread thread;
};

// Guards gThreads, gNextId and the resumed flag of each record. Every gate wait uses this one
// mutex with gGate.
std::mutex gTableMutex;
std::condition_variable gGate;
std::map<thread_id, std::unique_ptr<ThreadRecord>> gThreads;
thread_id gNextId = 1;
thread_local thread_id tCurrent = 0;
thread_local std::string tThreadError;

void Run(ThreadRecord* record) {
  pthread_setname_np(pthread_self(), record->name.c_str());
  {
    // The flag, not the notification, opens the gate: a thread resumed before it gets here finds
    // resumed already true and does not wait.
    std::unique_lock<std::mutex> lock(gTableMutex);
    gGate.wait(lock, [record] { return record->resumed; });
  }
  tCurrent = record->id;
  // Written without the lock. wait_for_thread reads it only after join, which makes the write
  // visible there.
  record->exitValue = record->entry(record->data);
}

}  // namespace

thread_id spawn_thread(thread_func entry, const char* name, int32_t, void* data) {
  if (entry == nullptr) return B_BAD_VALUE;
  tThreadError.clear();
  try {
    auto record = std::make_unique<ThreadRecord>();
    record->entry = entry;
    record->data = data;
    // Linux takes at most 16 bytes for a thread name, its ending zero included, and refuses a
    // longer one outright, so the name is cut to 15.
    record->name = std::string(name != nullptr ? name : "thread").substr(0, 15);
    ThreadRecord* raw = record.get();
    std::lock_guard<std::mutex> lock(gTableMutex);
    raw->id = gNextId;
    // Recorded first, so that a thread that cannot start leaves nothing
    // running behind.
    const auto entered = gThreads.emplace(raw->id, std::move(record)).first;
    try {
      raw->thread = std::thread(Run, raw);
    } catch (...) {
      // gNextId has not moved yet, so the next spawn uses this id again.
      gThreads.erase(entered);
      throw;
    }
    ++gNextId;
    return raw->id;
  } catch (const std::system_error& e) {
    // Under a limit on memory or threads the system refuses the thread (its
    // stack cannot be had) with words that do not say so; the caller says
    // which thread it was.
    tThreadError = e.code().message();
    if (e.code() == std::errc::resource_unavailable_try_again)
      tThreadError += " (no memory or threads left for a new thread)";
  } catch (const std::bad_alloc&) {
    tThreadError = "out of memory";
  }
  return B_NO_MORE_THREADS;
}

status_t resume_thread(thread_id thread) {
  std::lock_guard<std::mutex> lock(gTableMutex);
  auto found = gThreads.find(thread);
  if (found == gThreads.end()) return B_BAD_THREAD_ID;
  found->second->resumed = true;
  // All suspended threads share gGate, so all are woken; those whose own flag is still false go
  // back to waiting.
  gGate.notify_all();
  return B_OK;
}

status_t wait_for_thread(thread_id thread, int32_t* exitValue) {
  std::unique_ptr<ThreadRecord> record;
  {
    std::lock_guard<std::mutex> lock(gTableMutex);
    auto found = gThreads.find(thread);
    if (found == gThreads.end()) return B_BAD_THREAD_ID;
    // A thread that joined itself would never return.
    if (found->second->thread.get_id() == std::this_thread::get_id()) return B_BAD_THREAD_ID;
    // Taking the record out of the table makes this caller its sole owner, so a second wait for
    // the same id gets B_BAD_THREAD_ID. Run still uses the record through a raw pointer, so it
    // must live until the join is done.
    record = std::move(found->second);
    gThreads.erase(found);
    record->resumed = true;
    gGate.notify_all();
  }
  // Joined with the table unlocked, since the thread needs gTableMutex to pass its gate and its
  // entry may spawn or resume others.
  record->thread.join();
  if (exitValue != nullptr) *exitValue = record->exitValue;
  return B_OK;
}

thread_id find_thread(const char*) {
  return tCurrent;
}

const char* ThreadError() {
  return tThreadError.c_str();
}

status_t snooze(bigtime_t microseconds) {
  if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  return B_OK;
}

bigtime_t system_time() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
