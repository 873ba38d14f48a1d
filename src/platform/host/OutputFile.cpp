// Output files that never hold the run up: opened without waiting, written until stopped.
#include "platform/host/OutputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/StopSignals.h"

namespace pentoro {

int OpenOutputFile(const std::string& path, std::string& error) {
  // Without O_NONBLOCK the open of a FIFO waits for a reader, and a stop signal only restarts
  // it; with it a FIFO nobody reads fails at once (ENXIO).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int number = errno;
    struct stat st {};
    const bool fifo = number == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    error = "cannot write " + path + " (" +
            (fifo ? std::string("a FIFO that no program reads") : std::strerror(number)) + ")";
  }
  return fd;
}

WriteOutcome WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n == 0) errno = EIO;
      return WriteOutcome::kFailed;
    }
    // Full: wait until it takes more, or until the run is asked to end.
    if (StopSignal()) return WriteOutcome::kStopped;
    pollfd fds[2] = {{fd, POLLOUT, 0}, {StopSignalFd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return WriteOutcome::kFailed;
  }
  return WriteOutcome::kWritten;
}

std::string WhyNotWritten(WriteOutcome outcome) {
  return outcome == WriteOutcome::kStopped ? "stopped while nothing read it" : std::strerror(errno);
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = OpenOutputFile(path, error);
  if (fd < 0) return false;
  const WriteOutcome outcome = WriteWhole(fd, bytes);
  std::string why = outcome == WriteOutcome::kWritten ? "" : WhyNotWritten(outcome);
  if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
  if (!why.empty()) error = "cannot write " + path + " whole (" + why + ")";
  return why.empty();
}

}  // namespace pentoro
