// CommandInterpreter: the interpreter's process on a pseudo-terminal of its own.
#include "platform/interpreter/CommandInterpreter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/ProcessSession.h"
#include "platform/host/StopSignals.h"

extern char** environ;

namespace pentoro {

namespace {

// What libvterm emulates, for the programs that look the terminal up.
constexpr const char* kTerm = "TERM=xterm-256color";

bool HasName(const char* entry, std::string_view name) {
  return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// This process's environment with TERM set for the terminal; LINES and COLUMNS are left out,
// so that programs take the size from the terminal itself.
std::vector<std::string> InterpreterEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (HasName(*e, "TERM") || HasName(*e, "LINES") || HasName(*e, "COLUMNS")) continue;
    env.emplace_back(*e);
  }
  env.emplace_back(kTerm);
  return env;
}

}  // namespace

std::string ChooseCommandInterpreter(const char* comspec, const char* shell) {
  if (comspec && *comspec) return comspec;
  if (shell && *shell) return shell;
  return "/bin/sh";
}

std::string ChooseCommandInterpreter() {
  return ChooseCommandInterpreter(std::getenv("COMSPEC"), std::getenv("SHELL"));
}

std::unique_ptr<CommandInterpreter> CommandInterpreter::Start(const std::string& program,
                                                              std::string& error) {
  const auto fail = [&](const std::string& what, int number) {
    error = what + ": " + std::strerror(number);
    return nullptr;
  };
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("no pseudo-terminal", errno);
  char slave[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slave, sizeof slave)) {
    const int number = errno;
    close(master);
    return fail("no pseudo-terminal", number);
  }
  winsize size{};
  size.ws_row = InterpreterScreen::kRows;
  size.ws_col = InterpreterScreen::kColumns;
  size.ws_xpixel = 640;
  size.ws_ypixel = 350;
  ioctl(master, TIOCSWINSZ, &size);
  if (termios line{}; tcgetattr(master, &line) == 0) {
    line.c_iflag |= IUTF8;  // the terminal speaks UTF-8, so erasing takes whole characters
    tcsetattr(master, TCSANOW, &line);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  std::unique_ptr<ProcessSession> session =
      ProcessSession::Start(program, slave, InterpreterEnvironment(), error);
  if (!session) {
    close(master);
    return nullptr;
  }
  return std::unique_ptr<CommandInterpreter>(new CommandInterpreter(std::move(session), master));
}

CommandInterpreter::CommandInterpreter(std::unique_ptr<ProcessSession> session, int master)
    : session_(std::move(session)),
      master_(master),
      screen_([this](std::string_view bytes) { Send(bytes); }) {}

CommandInterpreter::~CommandInterpreter() {
  if (!exited_) HangUp();
  if (master_ >= 0) close(master_);
}

int CommandInterpreter::Session() const { return session_->Leader(); }

void CommandInterpreter::HangUp() {
  // As a terminal that goes away: the session's processes are hung up, then killed if they
  // linger; all of them that are the game's children are reaped.
  close(master_);
  master_ = -1;
  session_->End();
  exited_ = true;
}

void CommandInterpreter::Send(std::string_view bytes) {
  unsent_.append(bytes);
  Flush();
}

void CommandInterpreter::Flush() {
  while (!unsent_.empty() && master_ >= 0) {
    const ssize_t n = write(master_, unsent_.data(), unsent_.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) unsent_.clear();  // nobody reads the terminal any more
      return;
    }
    unsent_.erase(0, static_cast<std::size_t>(n));
  }
}

void CommandInterpreter::TypeKey(const KeyEvent& key) {
  char erase = '\x7f';
  if (termios line{}; tcgetattr(master_, &line) == 0 && line.c_cc[VERASE] != _POSIX_VDISABLE)
    erase = static_cast<char>(line.c_cc[VERASE]);
  screen_.TypeKey(key, erase);
}

bool CommandInterpreter::ReadAvailable() {
  bool got = false;
  char buffer[8192];
  for (int chunk = 0; chunk < 16; ++chunk) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      screen_.Write(std::string_view(buffer, static_cast<std::size_t>(n)));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno != EAGAIN)) hung_up_ = true;  // EIO: no slave side open
    break;
  }
  return got;
}

bool CommandInterpreter::Service(double timeout_seconds) {
  if (exited_) return false;
  Flush();
  const int timeout_ms = static_cast<int>(std::ceil(std::max(0.0, timeout_seconds) * 1000.0));
  // The terminal (unless no process holds it open any more) and the stop signals' pipe.
  pollfd fds[2] = {
      {hung_up_ ? -1 : master_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0},
      {StopSignalFd(), POLLIN, 0},
  };
  if (!StopSignal()) poll(fds, 2, timeout_ms);
  bool got = false;
  const short revents = hung_up_ ? short{0} : fds[0].revents;
  if (revents & (POLLIN | POLLHUP | POLLERR)) got = ReadAvailable();
  if (revents & POLLOUT) Flush();
  if (session_->LeaderEnded()) {
    // What it printed last is still in the terminal; then whatever it left running is ended.
    if (!hung_up_) got = ReadAvailable() || got;
    session_->End();
    exited_ = true;
  }
  return got;
}

}  // namespace pentoro
