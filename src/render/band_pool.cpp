// SPDX-License-Identifier: MIT
#include "render/band_pool.h"

#include <functional>
#include <new>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Watches value until it is no longer seen: kWatch pauses, then asleep.
template <class T>
T WaitWhile(const std::atomic<T>& value, T seen) {
  for (int i = 0; i < BandPoolQF::kWatch; ++i) {
    const T now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
    Pause();
  }
  for (;;) {
    value.wait(seen, std::memory_order_acquire);
    const T now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
  }
}

}  // namespace

BandPoolQF::~BandPoolQF() {
  Stop();
}

void BandPoolQF::Stop() {
  stopping_.store(true, std::memory_order_release);
  for (auto& worker : workers_) {
    worker->ticket.fetch_add(2, std::memory_order_release);
    worker->ticket.notify_one();
  }
  for (auto& worker : workers_) worker->thread.join();
  workers_.clear();
  stopping_.store(false, std::memory_order_release);
}

void BandPoolQF::Resize(int count) {
  if (!QF_POOL_THREADS || count < 1) count = 1;
  if (count == Size()) return;
  Stop();
#if QF_POOL_THREADS
  // A thread the system will not give (a bound on memory or on
  // processes) leaves the pool with those it has: the bytes do not depend
  // on the count.
  try {
    workers_.reserve(static_cast<size_t>(count) - 1);
    for (int i = 1; i < count; ++i) {
      auto worker = std::make_unique<Worker>();
      worker->ticket.store(runs_ * 2, std::memory_order_relaxed);
      // The thread waits for the ticket to move from what it is now, which
      // a run may do before the thread first looks.
      worker->thread = std::thread(&BandPoolQF::Work, this, std::ref(*worker), i, runs_ * 2);
      workers_.push_back(std::move(worker));
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
#endif
}

void BandPoolQF::AwaitPosted() {
  for (int left = pending_.load(std::memory_order_acquire); left != 0;
       left = pending_.load(std::memory_order_acquire)) {
    WaitWhile(pending_, left);
  }
}

// A ticket is the run's number twice, plus 1 when it only rouses: a thread
// reads the job of even tickets only, which their run published before it
// moved them, and no run moves them again before its threads are done.
void BandPoolQF::Post(int bands, Job work, void* argument) {
  job_ = work;
  context_ = argument;
  pending_.store(bands - 1, std::memory_order_relaxed);
  ++runs_;
  for (int i = 1; i < bands; ++i) {
    Worker& worker = *workers_[static_cast<size_t>(i) - 1];
    worker.ticket.store(runs_ * 2, std::memory_order_release);
    worker.ticket.notify_one();
  }
}

void BandPoolQF::Run(int bands, Job work, void* argument) {
  if (bands > Size()) bands = Size();
  if (bands <= 1) {
    if (bands == 1) work(argument, 0);
    return;
  }
  Post(bands, work, argument);
  work(argument, 0);
  AwaitPosted();
}

// Every roused thread's ticket moves here, but only thread 1 is woken: each
// roused thread i wakes threads 2i and 2i + 1, so the caller makes one call
// into the system and the threads wake in a few steps of a tree.
void BandPoolQF::Rouse(int threads) {
  if (threads > Size()) threads = Size();
  if (threads <= 1) return;
  roused_.store(threads, std::memory_order_relaxed);
  for (int i = 1; i < threads; ++i) {
    workers_[static_cast<size_t>(i) - 1]->ticket.store(runs_ * 2 + 1, std::memory_order_release);
  }
  workers_[0]->ticket.notify_one();
}

void BandPoolQF::Work(Worker& worker, int index, uint32_t seen) {
  for (;;) {
    seen = WaitWhile(worker.ticket, seen);
    if (stopping_.load(std::memory_order_acquire)) return;
    if ((seen & 1) != 0) {
      // Roused: wake the next in the tree, then watch for the run to come.
      const int count = roused_.load(std::memory_order_relaxed);
      for (const int next : {2 * index, 2 * index + 1}) {
        if (next < count) workers_[static_cast<size_t>(next) - 1]->ticket.notify_one();
      }
      continue;
    }
    job_(context_, index);
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
  }
}
