// CommandLine: the command line's flags one at a time, as --flag=value or --flag value.
// A bad flag is a usage error (UsageError): one line on standard error and exit status 2.
#pragma once

#include <optional>
#include <string>

namespace pentoro {

// The exit status of a bad command line (flags, their values or the input script).
inline constexpr int kUsageError = 2;

// Says "pentoro: MESSAGE (see pentoro --help)" on standard error and exits with kUsageError.
[[noreturn]] void UsageError(const std::string& message);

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
