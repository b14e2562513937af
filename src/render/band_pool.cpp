// SPDX-License-Identifier: MIT
#include "render/band_pool.h"

BandPoolQF::~BandPoolQF() {
  Stop();
}

void BandPoolQF::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  started.notify_all();
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  stopping = false;
}

void BandPoolQF::Resize(int count) {
  if (count < 1) count = 1;
  if (count == Size()) return;
  Stop();
  threads.reserve(static_cast<size_t>(count) - 1);
  // A thread waits for the runs after the ones already made: the last run's
  // job and bands are still set, and are not its to take up.
  for (int i = 1; i < count; ++i) threads.emplace_back(&BandPoolQF::Work, this, i, generation);
}

void BandPoolQF::Run(int bands, Job work, void* argument) {
  if (bands > Size()) bands = Size();
  if (bands <= 1) {
    if (bands == 1) work(argument, 0);
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    job = work;
    context = argument;
    active = bands;
    pending = bands - 1;
    ++generation;
  }
  started.notify_all();
  work(argument, 0);
  std::unique_lock<std::mutex> lock(mutex);
  finished.wait(lock, [this] { return pending == 0; });
}

void BandPoolQF::Work(int index, uint64_t seen) {
  for (;;) {
    Job work = nullptr;
    void* argument = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex);
      started.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      if (index >= active) continue;
      work = job;
      argument = context;
    }
    work(argument, index);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      --pending;
    }
    finished.notify_one();
  }
}
