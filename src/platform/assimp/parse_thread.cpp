// SPDX-License-Identifier: MIT
#include "platform/assimp/parse_thread.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>

namespace {

constexpr size_t kSignalStackBytes = size_t{64} << 10;
// How far above the guard the stack pointer of a frame that runs into it
// may still be: the largest frame the library makes, and then some.
constexpr uintptr_t kNearGuard = uintptr_t{1} << 20;

// What the fault handler reads: plain values set before the parse starts.
std::atomic<uintptr_t> gGuardLow{0};
std::atomic<uintptr_t> gGuardHigh{0};
struct sigaction gPreviousFault {};

// The stack pointer when the fault happened, or 0 where it is not known.
uintptr_t StackPointer(void* context) {
  const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(machine->uc_mcontext.sp);
#else
  static_cast<void>(machine);
  return 0;
#endif
}

// A stack run out is a fault in the guard region with the stack pointer
// there or just above it; a stray read that lands in the guard (it lies
// among the heap's own mappings) is any other fault.
extern "C" void OnFault(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  const uintptr_t pointer = StackPointer(context);
  const bool inGuard = address >= gGuardLow.load() && address < gGuardHigh.load();
  const bool stackThere =
      pointer == 0 || (pointer >= gGuardLow.load() && pointer < gGuardHigh.load() + kNearGuard);
  if (inGuard && stackThere) ::_exit(kStackRanOutStatus);
  // Any other fault is what it would have been: it happens again under the
  // previous handler.
  ::sigaction(signal, &gPreviousFault, nullptr);
}

void* ParseMain(void* argument) {
  // The fault of a stack run out is handled on a stack of its own.
  const auto signalStack = std::make_unique<char[]>(kSignalStackBytes);
  stack_t alternate{};
  alternate.ss_sp = signalStack.get();
  alternate.ss_size = kSignalStackBytes;
  ::sigaltstack(&alternate, nullptr);
  (*static_cast<const std::function<void()>*>(argument))();
  alternate.ss_flags = SS_DISABLE;
  ::sigaltstack(&alternate, nullptr);
  return nullptr;
}

}  // namespace

void RunOnParseStack(const std::function<void()>& work) {
  const auto total = static_cast<size_t>(kParseStackBytes + kParseGuardBytes);
  void* region =
      ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) {
    work();
    return;
  }
  if (::mprotect(region, static_cast<size_t>(kParseGuardBytes), PROT_NONE) != 0) {
    ::munmap(region, total);
    work();
    return;
  }
  gGuardLow = reinterpret_cast<uintptr_t>(region);
  gGuardHigh = reinterpret_cast<uintptr_t>(region) + static_cast<uintptr_t>(kParseGuardBytes);
  struct sigaction fault {};
  fault.sa_sigaction = OnFault;
  fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&fault.sa_mask);
  ::sigaction(SIGSEGV, &fault, &gPreviousFault);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, static_cast<char*>(region) + kParseGuardBytes,
                        static_cast<size_t>(kParseStackBytes));
  pthread_t thread{};
  auto* argument = const_cast<std::function<void()>*>(&work);
  if (pthread_create(&thread, &attributes, ParseMain, argument) == 0) {
    pthread_join(thread, nullptr);
  } else {
    work();
  }
  pthread_attr_destroy(&attributes);
  ::sigaction(SIGSEGV, &gPreviousFault, nullptr);
  gGuardLow = 0;
  gGuardHigh = 0;
  ::munmap(region, total);
}
