// CommandLine and UsageError: the command line read flag by flag.
#include "cli/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace pentoro {

void UsageError(const std::string& message) {
  std::fprintf(stderr, "pentoro: %s (see pentoro --help)\n", message.c_str());
  std::exit(kUsageError);
}

bool CommandLine::Next() {
  if (next_ >= argc_) return false;
  at_ = next_++;
  flag_ = argv_[at_];
  inline_value_.reset();
  if (const auto eq = flag_.find('='); flag_.rfind("--", 0) == 0 && eq != std::string::npos) {
    inline_value_ = flag_.substr(eq + 1);
    flag_.resize(eq);
  }
  return true;
}

std::string CommandLine::Value() {
  if (inline_value_) return *inline_value_;
  if (next_ >= argc_) UsageError("flag " + flag_ + " needs a value");
  return argv_[next_++];
}

void CommandLine::NoValue() const {
  if (inline_value_) UsageError("flag " + flag_ + " takes no value");
}

}  // namespace pentoro
