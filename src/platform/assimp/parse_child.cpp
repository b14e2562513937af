// SPDX-License-Identifier: MIT
#include "platform/assimp/parse_child.h"

#include <fcntl.h>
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

// Under a sanitizer, the callback it runs before it ends the process on a
// fault it found; absent otherwise.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the sanitizers' own interface
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr auto kFirstProgress = std::chrono::milliseconds(500);
constexpr int kPollMilliseconds = 100;

// The progress line, written again only when it changes.
void ShowProgress(const ParseWatchQF& watch, float percent, double seconds, std::string* shown) {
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

// "SIGSEGV: Segmentation fault".
std::string SignalText(int signal) {
  const char* name = sigabbrev_np(signal);
  return std::string("SIG") + (name != nullptr ? name : std::to_string(signal)) + ": " + strsignal(signal);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Each message on the pipes: its length, then its bytes.
bool Send(int fd, std::string_view bytes) {
  const uint64_t size = bytes.size();
  return WriteAll(fd, &size, sizeof size) && WriteAll(fd, bytes.data(), bytes.size());
}

// The child's life: a request, its answer, until the parent closes its end.
[[noreturn]] void Serve(int requests, int answers, const ParseServe& serve, std::atomic<float>* percent) {
  RunOnParseStack([&] {
    for (;;) {
      uint64_t size = 0;
      std::string request;
      if (!ReadAll(requests, &size, sizeof size)) return;
      request.resize(size);
      if (!ReadAll(requests, request.data(), size)) return;
      if (!Send(answers, serve(request, percent))) return;
    }
  });
  ::_exit(0);
}

class ParseChild {
 public:
  bool Running() const { return pid_ > 0; }

  // False with the system's reason when no child can be had.
  bool Start(const ParseServe& serve, std::string* reason) {
    void* shared = ::mmap(nullptr, sizeof(std::atomic<float>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int requests[2] = {-1, -1}, answers[2] = {-1, -1};
    if (shared == MAP_FAILED || ::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
      *reason = std::strerror(errno);
      return false;
    }
    auto* percent = new (shared) std::atomic<float>(-1);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(requests[1]);
      ::close(answers[0]);
      // Asked to stop, the parent ends this process: its own signals do
      // not; it never outlives the parent; a fault ends it as the signal
      // does, whoever watched for faults before, and the parent tells what
      // ended it.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_IGN);
      for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(signal, SIG_DFL);
      // So does a fault a sanitizer finds in the library: the parent's own
      // handler of such a death (a fuzzer's) is not this process's.
      if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(nullptr);
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() == 1) ::_exit(1);
      Serve(requests[0], answers[1], serve, percent);
    }
    ::close(requests[0]);
    ::close(answers[1]);
    if (pid < 0) {
      *reason = std::strerror(errno);
      ::close(requests[1]);
      ::close(answers[0]);
      ::munmap(shared, sizeof(std::atomic<float>));
      return false;
    }
    percent_ = percent;
    pid_ = pid;
    requests_ = requests[1];
    answers_ = answers[0];
    return true;
  }

  std::atomic<float>* Percent() const { return percent_; }
  int Requests() const { return requests_; }
  int Answers() const { return answers_; }

  // Ends the child (at once when kill, else as its request pipe closes) and
  // says in *outcome, when given, how it ended.
  void End(bool kill, ParseOutcomeQF* outcome) {
    if (kill) ::kill(pid_, SIGKILL);
    ::close(requests_);
    ::close(answers_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ::munmap(percent_, sizeof(std::atomic<float>));
    percent_ = nullptr;
    if (kill || outcome == nullptr) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kStackRanOutStatus) {
      outcome->end = ParseOutcomeQF::kStackRanOut;
    } else {
      outcome->end = ParseOutcomeQF::kCrashed;
      outcome->reason = WIFSIGNALED(status) ? SignalText(WTERMSIG(status))
                                            : "exit status " + std::to_string(WEXITSTATUS(status));
    }
  }

 private:
  pid_t pid_ = -1;
  int requests_ = -1;
  int answers_ = -1;
  std::atomic<float>* percent_ = nullptr;
};

}  // namespace

ParseOutcomeQF RunParseChild(const std::string& request, const ParseServe& serve, const ParseWatchQF& watch) {
  // One child for the process, made again when one ended.
  static ParseChild* const child = new ParseChild;
  ParseOutcomeQF outcome;
  if (!child->Running() && !child->Start(serve, &outcome.reason)) return outcome;
  child->Percent()->store(-1);
  // A child that ended while the request goes in shows as a closed pipe,
  // not as the end of this program.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  const bool sent = Send(child->Requests(), request);
  ::sigaction(SIGPIPE, &previous, nullptr);

  const auto start = std::chrono::steady_clock::now();
  std::string shown;
  uint64_t size = 0;
  bool sized = false;
  bool open = sent;
  while (open && !(sized && outcome.bytes.size() == size)) {
    pollfd ready{child->Answers(), POLLIN, 0};
    if (::poll(&ready, 1, kPollMilliseconds) > 0) {
      char buffer[1 << 16];
      const size_t want = sized ? std::min(sizeof buffer, static_cast<size_t>(size - outcome.bytes.size()))
                                : sizeof size - outcome.bytes.size();
      const ssize_t got = ::read(child->Answers(), buffer, want);
      if (got > 0) {
        outcome.bytes.append(buffer, static_cast<size_t>(got));
        if (!sized && outcome.bytes.size() == sizeof size) {
          std::memcpy(&size, outcome.bytes.data(), sizeof size);
          outcome.bytes.clear();
          sized = true;
        }
      } else if (got == 0 || errno != EINTR) {
        open = false;
      }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (io::InterruptRequested() || (watch.seconds > 0 && seconds.count() > watch.seconds)) {
      outcome.end = io::InterruptRequested() ? ParseOutcomeQF::kInterrupted : ParseOutcomeQF::kTimedOut;
      child->End(true, &outcome);
      break;
    }
    if (watch.progress && seconds >= kFirstProgress)
      ShowProgress(watch, child->Percent()->load(), seconds.count(), &shown);
  }
  if (!shown.empty()) std::fputc('\n', stderr);
  if (outcome.end == ParseOutcomeQF::kInterrupted || outcome.end == ParseOutcomeQF::kTimedOut) return outcome;
  if (sized && outcome.bytes.size() == size) {
    outcome.end = ParseOutcomeQF::kDone;
    // Not kept, the child ends as its request pipe closes.
    if (!watch.keep) child->End(false, nullptr);
    return outcome;
  }
  outcome.bytes.clear();
  child->End(false, &outcome);
  return outcome;
}
