// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run the bands of a frame beside the caller.
//
// The threads are started by Resize, never by Run: a frame wakes threads that
// already wait and hands them a plain function and its context, so running a
// frame starts no thread and allocates nothing. A pool of one is the caller
// alone and has no thread at all (the browser build has none to start).
class BandPoolQF {
 public:
  using Job = void (*)(void* context, int band);

  BandPoolQF() = default;
  ~BandPoolQF();
  BandPoolQF(const BandPoolQF&) = delete;
  BandPoolQF& operator=(const BandPoolQF&) = delete;

  // Threads that run bands, the caller included: count - 1 are started, after
  // the ones there are stopped. A count below 1 counts as 1.
  void Resize(int count);
  int Size() const { return static_cast<int>(threads.size()) + 1; }

  // Runs work(argument, band) for band 0 to bands - 1, bands at most Size():
  // band 0 on the caller, band i on thread i. Returns when every band is done.
  void Run(int bands, Job work, void* argument);

 private:
  // Runs band index of every run after run number seen, until stopped.
  void Work(int index, uint64_t seen);
  void Stop();

  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable started;
  std::condition_variable finished;
  uint64_t generation = 0;  // counts the runs; a thread starts a band when it moves
  int active = 0;           // bands of the current run
  int pending = 0;          // bands of the current run not yet finished, caller's excluded
  Job job = nullptr;
  void* context = nullptr;
  bool stopping = false;
};
