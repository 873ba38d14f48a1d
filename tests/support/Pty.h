// Runs the game on a pseudo-terminal of the test's own, of a chosen size in cells and pixels,
// and keeps every byte it writes: for the pixel modes (decoded back to pictures) and for the
// bytes an update costs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ptytest {

class PtyGame {
 public:
  // Starts `argv` with `env` added on a terminal of columns x rows cells and width x height
  // pixels (0: not reported), in directory `dir`.
  PtyGame(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& dir, int columns, int rows, int width_px = 0, int height_px = 0) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave = ptsname(master_);
    Resize(columns, rows, width_px, height_px);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);
      dup2(fd, 0), dup2(fd, 1);
      const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      if (chdir(dir.c_str()) != 0) _exit(127);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyGame() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyGame(const PtyGame&) = delete;
  PtyGame& operator=(const PtyGame&) = delete;

  bool Started() const { return pid_ > 0; }
  int Pid() const { return pid_; }
  void Resize(int columns, int rows, int width_px = 0, int height_px = 0) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(width_px);
    ws.ws_ypixel = static_cast<unsigned short>(height_px);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

  // Reads what the game writes until `quiet_seconds` pass without output or `max_seconds`
  // in all; what came in this call.
  std::string ReadUntilQuiet(double quiet_seconds, double max_seconds) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t before = output_.size();
    auto last = start;
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      const double quiet = std::chrono::duration<double>(now - last).count();
      const double all = std::chrono::duration<double>(now - start).count();
      if (quiet >= quiet_seconds || all >= max_seconds) break;
      if (ReadSome(10)) last = std::chrono::steady_clock::now();
      if (exited_) break;
    }
    return output_.substr(before);
  }
  // Reads until `bytes` has appeared since `from`, or `max_seconds`.
  bool ReadUntil(const std::string& bytes, std::size_t from, double max_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
    while (output_.find(bytes, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end || exited_) return false;
      ReadSome(20);
    }
    return true;
  }
  const std::string& Output() const { return output_; }

  // Waits for the game to end: its exit status, 128 + signal, or -1 on timeout.
  int Wait(double max_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
    while (!exited_ && std::chrono::steady_clock::now() < end) ReadSome(20);
    return exited_ ? status_ : -1;
  }
  // The same without reading what the game writes (a terminal that stopped reading).
  int WaitWithoutReading(double max_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
    while (!exited_ && std::chrono::steady_clock::now() < end) {
      Reap();
      if (!exited_) poll(nullptr, 0, 20);
    }
    return exited_ ? status_ : -1;
  }

 private:
  bool ReadSome(int timeout_ms) {
    bool got = false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN)) {
      char buffer[65536];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n)), got = true;
    }
    Reap();
    return got;
  }
  void Reap() {
    int status = 0;
    if (!exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
};

}  // namespace ptytest
