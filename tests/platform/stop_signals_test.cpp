// The stop signals' handlers as each policy installs them, and what a second signal does.
// Each case runs in a child of its own: handlers belong to the whole process.
#include "platform/host/StopSignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {

using pentoro::CatchStopSignals;
using pentoro::StopSignal;
using pentoro::StopSignalFd;
using pentoro::StopSignalPolicy;

// Runs `body` in a child and returns its wait status.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// 0: left as it was; 1: caught with SA_RESTART; 2: caught without.
int Disposition(int signal_number, void (*before)(int)) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  if (current.sa_handler == before) return 0;
  return (current.sa_flags & SA_RESTART) ? 1 : 2;
}

StopSignalPolicy TerminalPolicy(void (*on_second)() = nullptr) {
  StopSignalPolicy policy;
  policy.restart_calls = false;
  policy.quit_too = true;
  policy.keep_ignored = false;
  policy.on_second = on_second;
  return policy;
}

TEST(StopSignals, EachPolicyCatchesItsSignalsAsItSays) {
  struct Case {
    const char* name;
    bool terminal;
    int signal_number;
    void (*before)(int);
    int expected;
  };
  const Case cases[] = {
      {"default: SIGTERM restarts calls", false, SIGTERM, SIG_DFL, 1},
      {"default: an ignored hang-up stays ignored", false, SIGHUP, SIG_IGN, 0},
      {"default: SIGQUIT left alone", false, SIGQUIT, SIG_DFL, 0},
      {"terminal: SIGTERM interrupts calls", true, SIGTERM, SIG_DFL, 2},
      {"terminal: an ignored hang-up is caught", true, SIGHUP, SIG_IGN, 2},
      {"terminal: an ignored SIGINT is caught", true, SIGINT, SIG_IGN, 2},
      {"terminal: SIGQUIT caught", true, SIGQUIT, SIG_DFL, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = InChild([&c] {
      signal(c.signal_number, c.before);
      // As the program does: the default policy first, the terminal's over it.
      CatchStopSignals();
      if (c.terminal) CatchStopSignals(TerminalPolicy());
      return Disposition(c.signal_number, c.before);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.expected);
  }
}

int g_hook_pipe = -1;
void NoteSecond() {
  const char byte = 'h';
  (void)!::write(g_hook_pipe, &byte, 1);
}

// The first signal is noted and wakes the pipe; a second one ends the program at once by that
// signal, after the hook, where a hook was given, and changes nothing where none was.
TEST(StopSignals, ASecondSignalEndsAtOnceOnlyWithAHook) {
  for (const bool hook : {false, true}) {
    SCOPED_TRACE(hook);
    int hook_fds[2];
    ASSERT_EQ(::pipe(hook_fds), 0);
    const int status = InChild([&] {
      g_hook_pipe = hook_fds[1];
      CatchStopSignals(hook ? TerminalPolicy(NoteSecond) : StopSignalPolicy{});
      ::kill(::getpid(), SIGINT);
      pollfd woken = {StopSignalFd(), POLLIN, 0};
      if (StopSignal() != SIGINT || ::poll(&woken, 1, 0) != 1) return 3;
      ::kill(::getpid(), SIGTERM);
      return StopSignal() == SIGINT ? 0 : 4;  // the first stays the one recorded
    });
    ::close(hook_fds[1]);
    char seen = 'n';
    (void)!::read(hook_fds[0], &seen, 1);
    ::close(hook_fds[0]);
    if (hook) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "went on after the second signal";
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
      EXPECT_EQ(seen, 'h');
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(seen, 'n');
    }
  }
}

}  // namespace
