// SIGTERM, SIGINT and SIGHUP as a request to end the run. The handlers only note the signal
// and wake a poll through a pipe; the platform ends the run at its next input poll (as
// RunEnd), so the outputs are written and every process the game started is ended, as at
// any other end of the run.
#pragma once

namespace pentoro {

// How the handlers are installed. The defaults suit a front end whose waits all watch the
// pipe (the window, headless).
struct StopSignalPolicy {
  // Calls in progress go on (SA_RESTART). False: they end with EINTR, so that a blocking write
  // to a terminal that takes nothing returns when the signal comes in.
  bool restart_calls = true;
  // SIGQUIT ends the run too.
  bool quit_too = false;
  // Whether a signal this process ignores stays ignored (a run started with nohup keeps
  // ignoring the hang-up). False: caught all the same.
  bool keep_ignored = true;
  // Called in the handler when a second stop signal comes in, before the program ends at once
  // by that signal's default action; nullptr: a second signal changes nothing. Must be
  // async-signal-safe.
  void (*on_second)() = nullptr;
};

// Makes the pipe (once) and installs the handlers as `policy` says. A later call installs them
// again with its own policy: the one caught signal and the pipe stay.
void CatchStopSignals(const StopSignalPolicy& policy = {});
// The first of the signals caught, or 0.
int StopSignal();
// Readable once one of them has been caught (never read from); -1 before CatchStopSignals.
int StopSignalFd();
// Raises the caught signal, if any, with its default action: for a front end whose parent
// should see which signal ended the program (the terminal's, once the terminal is restored).
void RaiseStopSignal();

}  // namespace pentoro
