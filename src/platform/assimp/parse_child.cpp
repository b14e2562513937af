// SPDX-License-Identifier: MIT
#include "platform/assimp/parse_child.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "io/interrupt.h"
#include "platform/assimp/parse_thread.h"

namespace {

constexpr auto kFirstProgress = std::chrono::milliseconds(500);
constexpr int kPollMilliseconds = 100;

// The progress line, written again only when it changes.
void ShowProgress(const ParseWatch& watch, float percent, double seconds, std::string* shown) {
  char text[32];
  if (percent >= 0) {
    std::snprintf(text, sizeof text, "%3d%%", static_cast<int>(percent * 100));
  } else {
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  }
  if (*shown == text) return;
  *shown = text;
  std::fprintf(stderr, "\r%s: %s", watch.label.c_str(), text);
  std::fflush(stderr);
}

// "SIGSEGV (Segmentation fault)".
std::string SignalText(int signal) {
  const char* name = sigabbrev_np(signal);
  return std::string("SIG") + (name != nullptr ? name : std::to_string(signal)) + ": " + strsignal(signal);
}

}  // namespace

ParseOutcome RunParseChild(const std::function<void(int fd, std::atomic<float>* percent)>& work,
                           const ParseWatch& watch) {
  ParseOutcome outcome;
  // The share done lives in a page both processes see.
  void* shared =
      ::mmap(nullptr, sizeof(std::atomic<float>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    outcome.reason = std::strerror(errno);
    return outcome;
  }
  auto* percent = new (shared) std::atomic<float>(-1);
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) {
    outcome.reason = std::strerror(errno);
    ::munmap(shared, sizeof(std::atomic<float>));
    return outcome;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // Asked to stop, the parent ends this process: its own signals do not;
    // and it never outlives the parent.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
    // A fault ends this process as the signal does, whoever watched for
    // faults before: the parent tells what ended it.
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) ::_exit(1);
    RunOnParseStack([&] { work(ends[1], percent); });
    ::close(ends[1]);
    ::_exit(0);
  }
  ::close(ends[1]);
  if (child < 0) {
    outcome.reason = std::strerror(errno);
    ::close(ends[0]);
    ::munmap(shared, sizeof(std::atomic<float>));
    return outcome;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  bool open = true;
  while (open) {
    pollfd ready{ends[0], POLLIN, 0};
    const int polled = ::poll(&ready, 1, kPollMilliseconds);
    if (polled > 0) {
      char buffer[1 << 16];
      const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
      if (got > 0) {
        outcome.bytes.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        open = false;
      }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (io::InterruptRequested() || (watch.seconds > 0 && seconds.count() > watch.seconds)) {
      ::kill(child, SIGKILL);
      outcome.end = io::InterruptRequested() ? ParseOutcome::kInterrupted : ParseOutcome::kTimedOut;
      break;
    }
    if (watch.progress && seconds >= kFirstProgress) {
      ShowProgress(watch, percent->load(), seconds.count(), &shown);
    }
  }
  ::close(ends[0]);
  if (!shown.empty()) std::fputc('\n', stderr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::munmap(shared, sizeof(std::atomic<float>));
  if (outcome.end == ParseOutcome::kInterrupted || outcome.end == ParseOutcome::kTimedOut) return outcome;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.end = ParseOutcome::kDone;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kStackRanOutStatus) {
    outcome.end = ParseOutcome::kStackRanOut;
  } else if (WIFSIGNALED(status)) {
    outcome.end = ParseOutcome::kCrashed;
    outcome.reason = SignalText(WTERMSIG(status));
  } else {
    outcome.end = ParseOutcome::kCrashed;
    outcome.reason = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  return outcome;
}
