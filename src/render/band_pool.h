// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// The browser build has no threads: its pool is the caller alone.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define QF_POOL_THREADS 0
#else
#define QF_POOL_THREADS 1
#endif

// A fixed set of threads that run the parts of a frame's stages beside the
// caller.
//
// The threads are started by Resize, never by Run: a run hands threads that
// already wait a plain function and its context, so running a stage starts
// no thread, takes no lock and allocates nothing. Each thread waits on a
// ticket of its own, which a run moves for the threads it wants and no
// other, so a run of few parts wakes few threads. A thread that has run a
// part watches its ticket a short while before it sleeps (kWatch): the
// stages of one frame follow each other closely and find it awake, while
// between frames it sleeps and costs nothing. A pool of one is the caller
// alone and has no thread at all.
class BandPoolQF {
 public:
  using Job = void (*)(void* context, int band);

  // How long a thread that has run a part watches its ticket before it
  // sleeps, in pause instructions (some tens of nanoseconds each): about
  // 150 us, longer than the gaps between the stages of a frame that uses
  // threads.
  static constexpr int kWatch = 4000;

  BandPoolQF() = default;
  ~BandPoolQF();
  BandPoolQF(const BandPoolQF&) = delete;
  BandPoolQF& operator=(const BandPoolQF&) = delete;

  // Threads that run parts, the caller included: count - 1 are started,
  // after the ones there are stopped. A count below 1 counts as 1, and the
  // browser build has only the caller.
  void Resize(int count);
  int Size() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs work(argument, band) for band 0 to bands - 1, bands at most Size():
  // band 0 on the caller, band i on thread i. Returns when every band is
  // done.
  void Run(int bands, Job work, void* argument);

  // Wakes threads 1 to threads - 1 without waiting for them, so that the
  // next Run, some work later, finds them awake: a sleeping thread takes
  // tens of microseconds to wake, a watching one a fraction of one.
  void Rouse(int threads);

 private:
  struct alignas(64) Worker {
    std::atomic<uint32_t> ticket{0};
    std::thread thread;
  };

  void Work(Worker& worker, int index, uint32_t seen);
  // Hands work to threads 1 to bands - 1.
  void Post(int bands, Job work, void* argument);
  void AwaitPosted();
  void Stop();

  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<int> pending_{0};  // bands of the current run not yet done, the caller's excluded
  std::atomic<bool> stopping_{false};
  std::atomic<int> roused_{0};  // threads the last Rouse woke, the caller included
  uint32_t runs_ = 0;           // the current run's number
  // Written before the tickets move, read after: no run writes them while a
  // thread may still read them, as a run ends only when its threads are done.
  Job job_ = nullptr;
  void* context_ = nullptr;
};
