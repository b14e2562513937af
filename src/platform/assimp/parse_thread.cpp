// SPDX-License-Identifier: MIT
#include "platform/assimp/parse_thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "io/interrupt.h"

namespace {

constexpr auto kFirstProgress = std::chrono::milliseconds(500);
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr size_t kSignalStackBytes = size_t{64} << 10;

// What the fault handler needs, set before the parse starts: it may only
// read plain memory and write.
std::atomic<uintptr_t> gGuardLow{0};
std::atomic<uintptr_t> gGuardHigh{0};
const char* gStackMessage = nullptr;
size_t gStackMessageLength = 0;
struct sigaction gPreviousFault {};

extern "C" void OnFault(int signal, siginfo_t* info, void*) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (address >= gGuardLow.load() && address < gGuardHigh.load()) {
    if (gStackMessage != nullptr) {
      const ssize_t written = ::write(STDERR_FILENO, gStackMessage, gStackMessageLength);
      static_cast<void>(written);
    }
    ::_exit(2);
  }
  // Any other fault is what it would have been: the fault happens again
  // under the previous handler.
  ::sigaction(signal, &gPreviousFault, nullptr);
}

// The state the two threads share; the parse's thread may outlive the
// caller's wait, so it holds its own reference.
struct Shared {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::atomic<float> percent{-1};
  std::function<void(std::atomic<float>*)> work;
  void* stack = nullptr;
  std::unique_ptr<char[]> signalStack = std::make_unique<char[]>(kSignalStackBytes);
};

void* ParseMain(void* argument) {
  std::unique_ptr<std::shared_ptr<Shared>> own(static_cast<std::shared_ptr<Shared>*>(argument));
  const std::shared_ptr<Shared> shared = *own;
  // The fault of a stack run out is handled on a stack of its own.
  stack_t alternate{};
  alternate.ss_sp = shared->signalStack.get();
  alternate.ss_size = kSignalStackBytes;
  ::sigaltstack(&alternate, nullptr);
  shared->work(&shared->percent);
  alternate.ss_flags = SS_DISABLE;
  ::sigaltstack(&alternate, nullptr);
  const std::lock_guard<std::mutex> lock(shared->mutex);
  shared->finished = true;
  shared->done.notify_all();
  return nullptr;
}

void ShowProgress(const ParseWatch& watch, float percent, double seconds) {
  if (percent >= 0) {
    std::fprintf(stderr, "\r%s: %3d%%", watch.label.c_str(), static_cast<int>(percent * 100));
  } else {
    std::fprintf(stderr, "\r%s: %.0f s", watch.label.c_str(), seconds);
  }
  std::fflush(stderr);
}

}  // namespace

ParseEnd RunParse(const std::function<void(std::atomic<float>* percent)>& work, const ParseWatch& watch) {
  auto shared = std::make_shared<Shared>();
  shared->work = work;
  const auto total = static_cast<size_t>(kParseStackBytes + kParseGuardBytes);
  void* region =
      ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (region != MAP_FAILED && ::mprotect(region, static_cast<size_t>(kParseGuardBytes), PROT_NONE) == 0) {
    shared->stack = region;
    pthread_attr_setstack(&attributes, static_cast<char*>(region) + kParseGuardBytes,
                          static_cast<size_t>(kParseStackBytes));
    gGuardLow = reinterpret_cast<uintptr_t>(region);
    gGuardHigh = reinterpret_cast<uintptr_t>(region) + static_cast<uintptr_t>(kParseGuardBytes);
  }
  gStackMessage = watch.stackMessage.c_str();
  gStackMessageLength = watch.stackMessage.size();
  struct sigaction fault {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&fault.sa_mask);
  ::sigaction(SIGSEGV, &fault, &gPreviousFault);

  pthread_t thread{};
  auto* argument = new std::shared_ptr<Shared>(shared);
  const bool threaded = pthread_create(&thread, &attributes, ParseMain, argument) == 0;
  // No thread to be had: the parse runs here, on the ordinary stack.
  if (!threaded) ParseMain(argument);
  pthread_attr_destroy(&attributes);

  const auto start = std::chrono::steady_clock::now();
  bool shown = false;
  ParseEnd end = ParseEnd::kDone;
  std::unique_lock<std::mutex> lock(shared->mutex);
  while (!shared->done.wait_for(lock, kPoll, [&] { return shared->finished; })) {
    if (io::InterruptRequested()) {
      end = ParseEnd::kInterrupted;
      break;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (watch.progress && seconds >= kFirstProgress) {
      ShowProgress(watch, shared->percent.load(), seconds.count());
      shown = true;
    }
  }
  lock.unlock();
  if (shown) std::fputc('\n', stderr);
  if (end == ParseEnd::kInterrupted) {
    if (threaded) pthread_detach(thread);  // it and its stack are left as they are
    return end;
  }
  if (threaded) pthread_join(thread, nullptr);
  ::sigaction(SIGSEGV, &gPreviousFault, nullptr);
  gStackMessage = nullptr;
  gGuardLow = 0;
  gGuardHigh = 0;
  if (shared->stack != nullptr) ::munmap(shared->stack, total);
  return end;
}
