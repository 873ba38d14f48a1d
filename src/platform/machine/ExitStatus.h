// The program's exit statuses, as `pentoro --help` and docs/flags.md list them: what a shell,
// a script or a test that runs the program sees. A run that could end with two of them ends
// with the first that happened: kOutputFailed replaces only kExitNormal.
#pragma once

namespace pentoro {

// The game was left, the window closed (or stopped by a signal, as closing it does), the
// headless input ran out and stayed idle, the terminal's input ended; an advisor command did
// its work; --help and --version.
inline constexpr int kExitNormal = 0;

// The run cannot start: the emulated PC has no display the game runs on (--adapter mda, the
// game's own end), no window could be opened, the font ROM is missing, or --analyse has no
// scratch directory for its replay.
inline constexpr int kCannotStart = 1;

// A bad command line: flags, their values, the input script or an advisor command's input
// file; --terminal without a terminal.
inline constexpr int kUsageError = 2;

// A headless run reached --max-time.
inline constexpr int kTimeLimit = 3;

// An output file of the run (trace, dumps, screenshot, snapshot, recording, --analyse's page)
// could not be written whole.
inline constexpr int kOutputFailed = 4;

// The replay of --analyse left the recording: the game drew other dice than it holds.
inline constexpr int kReplayDiverged = 5;

// A run ended by the stop signal `signal_number` (headless, --analyse, reading a script from
// standard input): 128 plus its number, as a shell reports a program the signal ended.
constexpr int SignalStatus(int signal_number) { return 128 + signal_number; }

}  // namespace pentoro
