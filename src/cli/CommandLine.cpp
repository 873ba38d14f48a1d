// CommandLine and UsageError: the command line read flag by flag.
#include "cli/CommandLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/Script.h"
#include "platform/host/StopSignals.h"

namespace pentoro {

void UsageError(const std::string& message) {
  std::fprintf(stderr, "pentoro: %s (see pentoro --help)\n", message.c_str());
  std::exit(kUsageError);
}

// Appends to whatever the text already holds, and that earlier content counts toward the limit. On
// failure the chunks read so far stay in it.
bool ReadBounded(int fd, std::string& text, std::string& problem) {
  char buffer[65536];
  for (;;) {
    // Standard input may be a pipe that stays open: a stop signal ends the wait for it.
    pollfd ready[2] = {{fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
    // The wait has no time limit. An interrupted poll is repeated only while no stop signal has
    // been recorded, so a stop signal reaches the exit below.
    while (!StopSignal() && ::poll(ready, 2, -1) < 0 && errno == EINTR) {
    }
    if (const int signal_number = StopSignal()) std::exit(SignalStatus(signal_number));
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    // Checked before the append, so an oversized chunk is never stored; exactly 16 MiB still
    // passes.
    if (text.size() + static_cast<std::size_t>(n) > kMaxInputBytes) {
      problem = "longer than 16 MiB";
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ReadInputFile(const std::string& path, std::string& text, std::string& problem,
                   const std::string& not_regular_hint) {
  // Not blocking on the open: a FIFO without a writer is refused below, not waited for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot read " + QuotedExcerpt(path) + " (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // The open descriptor is examined rather than the path, so the file checked is the same one that
  // is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    problem = QuotedExcerpt(path) + " is not a regular file" + not_regular_hint;
    return false;
  }
  std::string reason;
  const bool ok = ReadBounded(fd, text, reason);
  ::close(fd);
  if (!ok) problem = QuotedExcerpt(path) + ": " + reason;
  return ok;
}

bool CommandLine::Next() {
  if (next_ >= argc_) return false;
  at_ = next_++;
  flag_ = argv_[at_];
  inline_value_.reset();
  // Only the first '=' splits: "--x=a=b" gives the flag "--x" and the value "a=b", while "-x=1"
  // stays whole. "--x=" has an empty value, which still counts as given.
  if (const auto eq = flag_.find('='); flag_.rfind("--", 0) == 0 && eq != std::string::npos) {
    inline_value_ = flag_.substr(eq + 1);
    flag_.resize(eq);
  }
  return true;
}

// A separate argument is taken even if it starts with "--", and each further call takes another
// one; a value given after '=' is returned again unchanged.
std::string CommandLine::Value() {
  if (inline_value_) return *inline_value_;
  if (next_ >= argc_) UsageError("flag " + flag_ + " needs a value");
  return argv_[next_++];
}

void CommandLine::NoValue() const {
  if (inline_value_) UsageError("flag " + flag_ + " takes no value");
}

}  // namespace pentoro
