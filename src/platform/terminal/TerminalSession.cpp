// Taking over the player's terminal and giving it back as it was, signals included.
#include "platform/terminal/TerminalSession.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/host/StopSignals.h"

namespace pentoro {

namespace {

// The terminal's title saved on its title stack (XTWINOPS 22; terminals without one ignore
// it), the alternate screen, the cursor hidden, mouse reports: button presses and releases
// (1000), motion with a button held (1002), in the SGR form (1006) that has no limit on the
// column.
constexpr char kEnterSequence[] =
    "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[2J";
// Leaves everything Enter set, the colours and the title included. The images of the kitty
// protocol are deleted only where they were drawn: other terminals may show the command's
// text, or take it for a title (as tmux and screen do).
constexpr char kLeaveMouse[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char kLeaveKittyImages[] = "\x1b_Ga=d\x1b\\";
constexpr char kLeaveRest[] = "\x1b[0m\x1b[23;0t\x1b[?25h\x1b[?1049l";

// How long the terminal gets to take the sequence that gives it back before the game goes on
// without it (a stalled link): from the game, and from a signal handler.
constexpr int kLeaveWaitMs = 1000;
constexpr int kLeaveWaitFromHandlerMs = 250;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The other signals whose default action ends the program (SIGPIPE is ignored, SIGKILL cannot
// be caught), and the real-time signals from SIGRTMIN to SIGRTMAX, known only at run time.
constexpr int kFatalSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};

template <typename F>
void ForEachFatalSignal(F each) {
  for (int sig : kFatalSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// What the signal handlers need: plain data, set before the handlers are installed.
struct HandlerState {
  termios saved{};
  bool have_saved = false;
  std::atomic<bool> stop_asked{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> resized{false};
  std::atomic<bool> kitty_images{false};
  int wake_pipe[2] = {-1, -1};
  // The terminal opened again for writing, without blocking: a file description of the game's
  // own, so that the flag reaches neither the player's shell nor the shell-out. -1: standard
  // output itself, written blocking.
  int out_fd = -1;
  // While the game has the terminal, what it says on standard error (when that is the
  // terminal too) is kept here and said once the terminal is restored.
  int saved_stderr = -1;
  int held_stderr = -1;
  struct sigaction previous[NSIG];
  // Which of the fatal signals got a handler here (those that had their default action).
  bool fatal_caught[NSIG] = {};
};
HandlerState g_state;

// Writes `bytes` to the terminal. A terminal that takes nothing (a stalled link) is waited
// for until `timeout_ms` have passed (-1: no limit) or, when `heed_ending`, a signal that
// ends the game comes in. Whether all was written. Async-signal-safe.
bool WriteAll(const char* bytes, std::size_t length, int timeout_ms, bool heed_ending) {
  const int fd = g_state.out_fd >= 0 ? g_state.out_fd : STDOUT_FILENO;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (length > 0) {
    if (heed_ending && StopSignal() != 0) return false;
    const ssize_t n = ::write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    // Blocking standard output: a signal without SA_RESTART interrupts the write.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN || fd != g_state.out_fd) return false;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long spent =
          (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
      if (spent >= timeout_ms) return false;
      wait_ms = static_cast<int>(timeout_ms - spent);
    }
    pollfd fds[2] = {{fd, POLLOUT, 0}, {StopSignalFd(), POLLIN, 0}};
    const nfds_t count = heed_ending && fds[1].fd >= 0 ? 2 : 1;
    if (poll(fds, count, wait_ms) < 0 && errno != EINTR) return false;
  }
  return true;
}

bool WriteLeaveSequence(int timeout_ms) {
  bool all = WriteAll(kLeaveMouse, sizeof kLeaveMouse - 1, timeout_ms, false);
  if (all && g_state.kitty_images.load())
    all = WriteAll(kLeaveKittyImages, sizeof kLeaveKittyImages - 1, timeout_ms, false);
  return all && WriteAll(kLeaveRest, sizeof kLeaveRest - 1, timeout_ms, false);
}

// Only async-signal-safe calls from here on.
void GiveBackStderr() {
  if (g_state.saved_stderr < 0) return;
  dup2(g_state.saved_stderr, STDERR_FILENO);
  char buffer[4096];
  if (lseek(g_state.held_stderr, 0, SEEK_SET) == 0) {
    ssize_t n;
    while ((n = ::read(g_state.held_stderr, buffer, sizeof buffer)) > 0)
      (void)!::write(STDERR_FILENO, buffer, static_cast<std::size_t>(n));
  }
  (void)!ftruncate(g_state.held_stderr, 0);
  lseek(g_state.held_stderr, 0, SEEK_SET);
}

void RestoreFromHandler() {
  if (!g_state.entered.exchange(false)) return;
  WriteLeaveSequence(kLeaveWaitFromHandlerMs);
  if (g_state.have_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_state.saved);
  GiveBackStderr();
}

void Wake() {
  const int saved_errno = errno;
  const char byte = 1;
  if (g_state.wake_pipe[1] >= 0) (void)!::write(g_state.wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void TakeStderr() {
  if (g_state.held_stderr >= 0 && g_state.saved_stderr >= 0)
    dup2(g_state.held_stderr, STDERR_FILENO);
}

// Stopped from outside (SIGTSTP): the stop is made by the game's thread at its next platform
// call (TerminalSession::StopIfAsked), with the terminal given back meanwhile.
void OnStop(int) {
  g_state.stop_asked = true;
  Wake();
}

void OnResize(int) {
  g_state.resized = true;
  Wake();
}

void OnCrash(int sig, siginfo_t* info, void*) {
  RestoreFromHandler();
  // The earlier handler (the default action, or a sanitizer's report) takes it from here: a
  // fault happens again when the faulting instruction runs again once this returns; a signal
  // that was sent or raised is raised again.
  sigaction(sig, &g_state.previous[sig], nullptr);
  const bool fault = info && info->si_code > 0 && sig != SIGABRT;
  if (!fault) raise(sig);
}

// A signal that ends the program at once, with no chance for the game to end first: the
// terminal is restored, then the signal is raised again with its default action, so that the
// parent sees what ended the program. Every signal is blocked while this runs, so a second one
// cannot end the program halfway through the restore; the one raised here takes effect when
// the handler returns.
void OnFatalSignal(int sig) {
  const int saved_errno = errno;
  RestoreFromHandler();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, nullptr);
  raise(sig);
  errno = saved_errno;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, &g_state.previous[sig]);
}

void Install(int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags | SA_SIGINFO;
  sigaction(sig, &action, &g_state.previous[sig]);
}

}  // namespace

bool TerminalSession::Usable(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "--terminal needs a terminal on standard input and output";
    return false;
  }
  return true;
}

TerminalSession::TerminalSession() {
  if (g_state.wake_pipe[0] < 0 && pipe2(g_state.wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    g_state.wake_pipe[0] = g_state.wake_pipe[1] = -1;
  g_state.have_saved = tcgetattr(STDIN_FILENO, &g_state.saved) == 0;
  if (g_state.out_fd < 0) {
    char name[256];
    const char* path = ttyname_r(STDOUT_FILENO, name, sizeof name) == 0 ? name : "/proc/self/fd/1";
    g_state.out_fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  // The signals that end the game, as the other front ends take them, but: a blocking write
  // to a terminal that takes nothing is interrupted; SIGQUIT too (its default action would
  // leave the terminal raw); caught even where the game was started with one ignored (a
  // hang-up, or SIGINT for a job started in the background), since the game holds the
  // terminal; and a second one, when the game did not end at its next platform call, restores
  // the terminal and ends the program at once.
  StopSignalPolicy ending;
  ending.restart_calls = false;
  ending.quit_too = true;
  ending.keep_ignored = false;
  ending.on_second = RestoreFromHandler;
  CatchStopSignals(ending);
  for (int sig : kCrashSignals) Install(sig, OnCrash, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  Install(SIGWINCH, OnResize, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);
  // Only those still at their default action: one the program or its parent ignores stays
  // ignored (SIGXFSZ, so that writing past a file size limit is an error of that write).
  ForEachFatalSignal([](int sig) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(sig, &action, &g_state.previous[sig]) == 0) g_state.fatal_caught[sig] = true;
  });
  // Writing to a terminal that went away ends in an error, not in a signal.
  signal(SIGPIPE, SIG_IGN);
}

TerminalSession::~TerminalSession() {
  Leave();
  for (int sig : kCrashSignals) sigaction(sig, &g_state.previous[sig], nullptr);
  sigaction(SIGWINCH, &g_state.previous[SIGWINCH], nullptr);
  sigaction(SIGTSTP, &g_state.previous[SIGTSTP], nullptr);
  ForEachFatalSignal([](int sig) {
    if (!g_state.fatal_caught[sig]) return;
    sigaction(sig, &g_state.previous[sig], nullptr);
    g_state.fatal_caught[sig] = false;
  });
  // The ending signals stay caught until RaiseStopSignal restores their default action.
}

void TerminalSession::Enter() {
  if (entered_) return;
  if (g_state.have_saved) {
    termios raw = g_state.saved;
    // No echo, no line editing, no signals from keys (Ctrl+C is a key of the game), no
    // translation of input or output.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);  // keys typed ahead are kept
  }
  // Standard error on the terminal would write over the picture.
  if (isatty(STDERR_FILENO) && g_state.held_stderr < 0) {
    g_state.held_stderr = memfd_create("pentoro-stderr", MFD_CLOEXEC);
    if (g_state.held_stderr >= 0) g_state.saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  std::fflush(stderr);
  TakeStderr();
  entered_ = true;
  g_state.entered = true;
  WriteAll(kEnterSequence, sizeof kEnterSequence - 1, -1, true);
}

void TerminalSession::Leave() {
  if (!entered_) return;
  entered_ = false;
  if (!g_state.entered.exchange(false)) return;
  // A terminal that did not take it all would never drain: its settings are set at once.
  const bool all = WriteLeaveSequence(kLeaveWaitMs);
  if (g_state.have_saved) tcsetattr(STDIN_FILENO, all ? TCSADRAIN : TCSANOW, &g_state.saved);
  std::fflush(stderr);
  GiveBackStderr();
}

bool TerminalSession::Write(std::string_view bytes) {
  return WriteAll(bytes.data(), bytes.size(), -1, true);
}

void TerminalSession::SetKittyImages(bool drawn) { g_state.kitty_images = drawn; }

TerminalSize TerminalSession::Size() const {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {80, 24, 0, 0};
  return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

int TerminalSession::WakeDescriptor() const { return g_state.wake_pipe[0]; }

void TerminalSession::Drain() {
  char buffer[64];
  while (g_state.wake_pipe[0] >= 0 && ::read(g_state.wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TerminalSession::Resized() { return g_state.resized.exchange(false); }

bool TerminalSession::StopIfAsked() {
  if (!g_state.stop_asked.exchange(false)) return false;
  const bool was_entered = entered_;
  Leave();
  struct sigaction stop {
  }, previous{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &previous);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigaction(SIGTSTP, &previous, nullptr);
  if (was_entered) Enter();
  return true;
}

}  // namespace pentoro
