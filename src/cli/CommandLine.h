// CommandLine: the command line's flags one at a time, as --flag=value or --flag value.
// A bad flag is a usage error (UsageError): one line on standard error and exit status 2.
// ReadInputFile: the files flags name as input (scripts, state dumps, recordings), bounded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/machine/ExitStatus.h"

namespace pentoro {

// Says "pentoro: MESSAGE (see pentoro --help)" on standard error and exits with kUsageError.
[[noreturn]] void UsageError(const std::string& message);

// The longest input file read: a script, a state dump or a recording.
inline constexpr std::size_t kMaxInputBytes = 16u << 20;

// Reads all of `fd` into `text`; false when there is more than kMaxInputBytes ("longer than
// 16 MiB") or on a read error (its text), in `problem`.
bool ReadBounded(int fd, std::string& text, std::string& problem);

// Reads the regular file `path` whole into `text`. False, with the reason in `problem`, when
// it cannot be opened ("cannot read 'PATH' (No such file or directory)"), is not a regular
// file ("'PATH' is not a regular file" and `not_regular_hint`: a device or a pipe could be
// endless), or is too long or fails to read ("'PATH': longer than 16 MiB").
bool ReadInputFile(const std::string& path, std::string& text, std::string& problem,
                   const std::string& not_regular_hint = "");

// Walks argv[1] to argv[argc - 1]. An argument that starts with "--" and holds a '=' is the
// flag before its first '=' with the rest as the flag's value; any other argument is a flag
// whose value, if it takes one, is the argument after it.
class CommandLine {
 public:
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Moves to the next flag; false when no argument is left.
  bool Next();
  // The current flag, without "=value".
  const std::string& Flag() const { return flag_; }
  // The value given after '=', if one was.
  const std::optional<std::string>& InlineValue() const { return inline_value_; }
  // The argument the current flag came from, as it was given.
  char* Argument() const { return argv_[at_]; }
  // The flag's value: the one after '=', else the next argument, which is then taken. Without
  // either it is a usage error: "flag --x needs a value".
  std::string Value();
  // A usage error, "flag --x takes no value", if a value was given after '='.
  void NoValue() const;

 private:
  int argc_;
  char** argv_;
  int at_ = 0;    // the current flag's argument
  int next_ = 1;  // the argument after it and its value
  std::string flag_;
  std::optional<std::string> inline_value_;
};

}  // namespace pentoro
