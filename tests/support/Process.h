// Runs a program as a child process: in a directory of its choosing, with chosen variables
// set, its standard streams on files, and a time limit after which SIGALRM ends it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProcessSpec {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::filesystem::path dir;      // working directory (empty: the caller's)
  // Variables set for the child, replacing any value they have.
  std::vector<std::pair<std::string, std::string>> env;
  // The streams, opened in `dir`; an empty stdout_path or stderr_path keeps the caller's.
  std::string stdin_path = "/dev/null";
  std::string stdout_path;
  std::string stderr_path;
  double time_limit_seconds = 100;
};

struct ProcessResult {
  int status = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it, or 0
  bool timed_out = false;
  double wall_seconds = 0;
};

// Starts the child (throws when it cannot fork). Only async-signal-safe calls run between
// fork and exec, so other threads may start children at the same time.
pid_t StartProcess(const ProcessSpec& spec);
// Waits for `pid`; the wall time is counted from `start`.
ProcessResult WaitProcess(pid_t pid, std::chrono::steady_clock::time_point start);
// Both: runs the child to its end.
ProcessResult RunProcess(const ProcessSpec& spec);

// The whole file, or empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes `bytes` as the whole file; throws when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testing_support
