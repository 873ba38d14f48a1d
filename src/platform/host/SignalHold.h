// Holds back the orderly kills (SIGTERM, SIGINT, SIGHUP) for the few system calls that replace
// a file, so that such a kill cannot land between writing the new file and renaming it into
// place. A kill that arrives meanwhile takes effect, as it would have, once the hold ends.
#pragma once

#include <signal.h>

namespace pentoro {

class SignalHold {
 public:
  SignalHold();
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  static constexpr int kCount = 3;
  sigset_t old_mask_{};
  struct sigaction old_actions_[kCount] {};
};

}  // namespace pentoro
