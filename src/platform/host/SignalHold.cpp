// Holding SIGTERM, SIGINT and SIGHUP back across the rewrite of a file.
#include "platform/host/SignalHold.h"

#include <pthread.h>

#include <csignal>
#include <iterator>

namespace pentoro {

namespace {

constexpr int kHeld[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_caught[std::size(kHeld)] = {};

// Blocking the signals covers this thread; a library's own thread could still take one, so
// while held they are also only noted, to be raised again when the hold ends.
extern "C" void NoteHeldSignal(int signal_number) {
  for (std::size_t i = 0; i < std::size(kHeld); ++i)
    if (kHeld[i] == signal_number) g_caught[i] = 1;
}

}  // namespace

SignalHold::SignalHold() {
  static_assert(std::size(kHeld) == kCount);
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kHeld) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &old_mask_);
  for (int i = 0; i < kCount; ++i) {
    struct sigaction note {};
    note.sa_handler = NoteHeldSignal;
    sigfillset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    sigaction(kHeld[i], &note, &old_actions_[i]);
  }
}

SignalHold::~SignalHold() {
  for (int i = 0; i < kCount; ++i) sigaction(kHeld[i], &old_actions_[i], nullptr);
  // A signal still pending for this thread arrives here, with its own disposition.
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  for (int i = 0; i < kCount; ++i) {
    if (g_caught[i] == 0) continue;
    g_caught[i] = 0;
    std::raise(kHeld[i]);
  }
}

}  // namespace pentoro
