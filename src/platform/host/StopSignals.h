// SIGTERM, SIGINT and SIGHUP as a request to end the run. The handlers only note the signal
// and wake a poll through a pipe; the platform ends the run at its next input poll (as
// RunEnd), so the outputs are written and every process the game started is ended, as at
// any other end of the run.
#pragma once

namespace pentoro {

// Installs the handlers, for those of the three signals this process does not ignore (a run
// started with nohup keeps ignoring the hang-up). Done once; later calls do nothing.
void CatchStopSignals();
// What the handlers do, for a front end that catches these signals with handlers of its own
// (the terminal's): notes `signal_number` and wakes the pipe. Async-signal-safe.
void NoteStopSignal(int signal_number);
// The first of the signals caught, or 0.
int StopSignal();
// Readable once one of them has been caught (never read from); -1 before CatchStopSignals.
int StopSignalFd();

}  // namespace pentoro
