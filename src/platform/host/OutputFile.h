// Opening and writing the files the program writes (the recording, the headless run's
// outputs) so that no file ever holds the run up for good: a FIFO that no program reads is
// refused at once instead of waited on, and a pipe that is full is waited on only until a
// stop signal (StopSignals.h) comes. A pipe whose reader has gone fails the write (EPIPE;
// SIGPIPE is ignored by the program) rather than ending the program.
#pragma once

#include <string>
#include <string_view>

namespace pentoro {

// Opens `path` for writing, creating it or emptying it, with the descriptor non-blocking and
// closed on exec. -1 and a reason ("cannot write PATH (...)") in `error` when it cannot.
int OpenOutputFile(const std::string& path, std::string& error);

enum class WriteOutcome {
  kWritten,  // all of it
  kFailed,   // an error (errno set)
  kStopped,  // a stop signal came while the file could take no more: the rest is not written
};

// Writes all of `bytes` to `fd`, waiting while a pipe is full.
WriteOutcome WriteWhole(int fd, std::string_view bytes);
// Why a write ended as `outcome` rather than kWritten (errno's text for kFailed).
std::string WhyNotWritten(WriteOutcome outcome);

// Opens `path`, writes `bytes` as the whole file and closes it. False and a reason ("cannot
// write PATH (...)", or "cannot write PATH whole (...)") in `error` when that fails.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace pentoro
