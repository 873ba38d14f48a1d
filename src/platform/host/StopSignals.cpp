// The stop signals' handlers and the pipe that wakes the run to end it.
#include "platform/host/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace pentoro {

namespace {

volatile sig_atomic_t caught = 0;
int wake_read = -1;
int wake_write = -1;
// Set before the handlers that call it are installed.
void (*volatile on_second)() = nullptr;

void EndAtOnce(int signal_number) {
  on_second();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // takes effect when the handler returns
}

extern "C" void OnStopSignal(int signal_number) {
  const int saved = errno;
  if (caught != 0 && on_second != nullptr) {
    EndAtOnce(signal_number);
  } else {
    if (caught == 0) caught = signal_number;
    if (wake_write >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t n = write(wake_write, &byte, 1);  // full pipe: awake
    }
  }
  errno = saved;
}

}  // namespace

void CatchStopSignals(const StopSignalPolicy& policy) {
  if (wake_read < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wake_read = fds[0];
      wake_write = fds[1];
    }
  }
  on_second = policy.on_second;
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    if (s == SIGQUIT && !policy.quit_too) continue;
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN && policy.keep_ignored) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART reads and writes in progress go on, and waits on descriptors watch
    // the pipe.
    action.sa_flags = policy.restart_calls ? SA_RESTART : 0;
    sigaction(s, &action, nullptr);
  }
}

int StopSignal() { return caught; }

int StopSignalFd() { return wake_read; }

void RaiseStopSignal() {
  const int signal_number = caught;
  if (signal_number == 0) return;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace pentoro
