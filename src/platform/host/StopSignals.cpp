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

extern "C" void OnStopSignal(int signal_number) { NoteStopSignal(signal_number); }

}  // namespace

void NoteStopSignal(int signal_number) {
  const int saved = errno;
  if (caught == 0) caught = signal_number;
  if (wake_write >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake_write, &byte, 1);  // full pipe: already awake
  }
  errno = saved;
}

void CatchStopSignals() {
  static const bool done = [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wake_read = fds[0];
      wake_write = fds[1];
    }
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction old {};
      if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = OnStopSignal;
      sigemptyset(&action.sa_mask);
      // Reads and writes in progress go on; waits on descriptors watch the pipe.
      action.sa_flags = SA_RESTART;
      sigaction(s, &action, nullptr);
    }
    return true;
  }();
  (void)done;
}

int StopSignal() { return caught; }

int StopSignalFd() { return wake_read; }

}  // namespace pentoro
