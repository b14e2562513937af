// SPDX-License-Identifier: MIT
// The band pool runs each band of a run exactly once, on a pool resized
// between runs as well: a thread started later must not take up a run that
// was over before it started.
#include "render/band_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Calls {
  std::atomic<int> perBand[16] = {};
  static void Count(void* calls, int band) { static_cast<Calls*>(calls)->perBand[band].fetch_add(1); }
  std::vector<int> Seen(int bands) const {
    std::vector<int> out;
    for (int i = 0; i < bands; ++i) out.push_back(perBand[i].load());
    return out;
  }
};

TEST(BandPool, EachBandRunsOnceAcrossResizes) {
  BandPoolQF pool;
  const struct {
    int size, bands;
  } runs[] = {{2, 2}, {4, 4}, {4, 2}, {8, 8}, {3, 3}, {1, 1}, {15, 15}, {15, 4}};
  std::vector<Calls> calls(std::size(runs));
  for (size_t i = 0; i < std::size(runs); ++i) {
    pool.Resize(runs[i].size);
    pool.Run(runs[i].bands, &Calls::Count, &calls[i]);
  }
  pool.Resize(1);  // joins every thread: a stray band has run by now
  for (size_t i = 0; i < std::size(runs); ++i) {
    std::vector<int> once(16, 0);  // band 0 to bands - 1 once, no other band
    for (int band = 0; band < runs[i].bands; ++band) once[static_cast<size_t>(band)] = 1;
    EXPECT_EQ(calls[i].Seen(16), once) << "run " << i;
  }
}

// Runs of every size one after another, some while the threads still watch
// their tickets and some after they have gone to sleep: each band of each
// run once, and the caller back only when all are done.
TEST(BandPool, RunsBackToBackAndAfterSleepingEachBandOnce) {
  BandPoolQF pool;
  pool.Resize(15);
  std::atomic<int> done[16] = {};
  struct Context {
    std::atomic<int>* done;
  } context{done};
  const auto job = [](void* c, int band) { static_cast<Context*>(c)->done[band].fetch_add(1); };
  int expected[16] = {};
  for (int run = 0; run < 3000; ++run) {
    const int bands = 1 + run % 15;
    pool.Run(bands, job, &context);
    for (int band = 0; band < bands; ++band) ++expected[band];
    for (int band = 0; band < 16; ++band) ASSERT_EQ(done[band].load(), expected[band]) << "run " << run;
    if (run % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace
