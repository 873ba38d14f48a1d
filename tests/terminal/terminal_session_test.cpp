// What the terminal front end leaves behind and how it ends, on pseudo-terminals of the tests'
// own: the sequences it sends on the way out, and an end asked for while the terminal has
// stopped reading.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/Pty.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kEnter[] = "\x1b[?1049h";
constexpr char kLeaveEnd[] = "\x1b[?25h\x1b[?1049l";
constexpr char kSaveTitle[] = "\x1b[22;0t";
constexpr char kRestoreTitle[] = "\x1b[23;0t";
constexpr char kKittyCommand[] = "\x1b_G";

class TerminalSessionTest : public testing::Test {
 protected:
  std::unique_ptr<ptytest::PtyGame> Start(const std::string& mode, int columns, int rows,
                                          int width_px = 0, int height_px = 0,
                                          const std::string& locale = "C.UTF-8") {
    const std::vector<std::string> argv = {PENTORO_BINARY, "--terminal=" + mode, "--seed", "1"};
    const std::vector<std::string> env = {
        "TERM=xterm-256color",   "TMUX=",          "STY=", "COLORTERM=", "LC_ALL=" + locale,
        "SDL_AUDIODRIVER=dummy", "COMSPEC=/bin/sh"};
    return std::make_unique<ptytest::PtyGame>(argv, env, dir_.string(), columns, rows, width_px,
                                              height_px);
  }

  testing_support::ScratchDir scratch_{"pentoro-session"};
  const fs::path dir_ = scratch_.Path();
};

// The terminal's title is saved on its title stack before the game takes the terminal and
// restored when it gives it back; the kitty protocol's image delete goes out only where the
// pictures were drawn with it (elsewhere tmux and screen take it for the pane's title).
TEST_F(TerminalSessionTest, LeavingRestoresTheTitleAndSendsOnlyTheModesOwnSequences) {
  struct Case {
    std::string mode;
    bool kitty;
  };
  for (const Case& c : {Case{"symbols", false}, Case{"sixel", false}, Case{"kitty", true}}) {
    SCOPED_TRACE(c.mode);
    auto game = Start(c.mode, 100, 40, 1000, 800);
    ASSERT_TRUE(game->ReadUntil(kEnter, 0, 20));
    game->ReadUntilQuiet(0.3, 10);
    kill(game->Pid(), SIGTERM);
    EXPECT_EQ(game->Wait(20), 128 + SIGTERM);
    const std::string& out = game->Output();
    const std::size_t saved = out.find(kSaveTitle);
    const std::size_t entered = out.find(kEnter);
    ASSERT_NE(saved, std::string::npos);
    EXPECT_LT(saved, entered);
    const std::size_t restored = out.rfind(kRestoreTitle);
    ASSERT_NE(restored, std::string::npos);
    EXPECT_LT(restored, out.rfind(kLeaveEnd));
    EXPECT_EQ(out.find(kKittyCommand) != std::string::npos, c.kitty);
  }
}

// A terminal that stopped reading (a stalled link) holds the game in a write; a SIGTERM then
// still ends it, with the terminal given back as far as a bounded wait allows.
TEST_F(TerminalSessionTest, ATerminalThatStoppedReadingDoesNotHoldOffTheEnd) {
  auto game = Start("symbols", 160, 50);
  ASSERT_TRUE(game->ReadUntil(kEnter, 0, 20));
  game->ReadUntilQuiet(0.5, 10);
  // From here on nothing is read: the help pages, shown and left again, fill the terminal's
  // buffers until the game's writes wait.
  for (int i = 0; i < 40; ++i) {
    game->Send(i % 2 == 0 ? "\x1bOP" : "\x1b");
    poll(nullptr, 0, 50);
  }
  poll(nullptr, 0, 500);
  ASSERT_EQ(game->WaitWithoutReading(0), -1) << "the game is still running";
  kill(game->Pid(), SIGTERM);
  EXPECT_EQ(game->WaitWithoutReading(15), 128 + SIGTERM);
}

constexpr char kShellBanner[] = "Type EXIT to return";

// (The shell's prompt goes to its standard error, the test's file: what is typed to it waits
// in the terminal's input until it reads.)

// The number a shell on the game's terminal wrote to `file` in the scratch directory, or 0.
pid_t ReadPid(const fs::path& file) {
  std::string text = testing_support::ReadFile(file);
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

bool Gone(pid_t pid) {
  // Ended and reaped, or ended and waiting for a parent that is not this test.
  if (kill(pid, 0) != 0) return true;
  const std::string stat = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0;
}

// The shell on the terminal ends with every job it started, as the other front ends' shells
// do: when it exits (a job in the background left running), and when the game ends while it
// runs (the link dropped). In a UTF-8 locale U+00A0 alone, which a stock xterm sends for
// Alt+Space, opens it too; inside pasted text, or in another locale, it is no key.
TEST_F(TerminalSessionTest, TheShellsJobsEndWithItAndNoBreakSpaceIsAltSpace) {
  {
    auto latin = Start("symbols", 100, 40, 0, 0, "C");
    ASSERT_TRUE(latin->ReadUntil(kEnter, 0, 20));
    latin->ReadUntilQuiet(0.3, 10);
    const std::size_t from = latin->Output().size();
    latin->Send("\xc2\xa0");
    latin->ReadUntilQuiet(1.0, 10);
    EXPECT_EQ(latin->Output().find(kShellBanner, from), std::string::npos) << "not in C";
    kill(latin->Pid(), SIGTERM);
    EXPECT_EQ(latin->Wait(20), 128 + SIGTERM);
  }
  auto game = Start("symbols", 100, 40);
  ASSERT_TRUE(game->ReadUntil(kEnter, 0, 20));
  game->ReadUntilQuiet(0.3, 10);
  std::size_t from = game->Output().size();
  game->Send("12\xc2\xa0");
  game->ReadUntilQuiet(1.0, 10);
  EXPECT_EQ(game->Output().find(kShellBanner, from), std::string::npos) << "pasted text";
  game->Send("\b\b\b");
  game->ReadUntilQuiet(0.3, 10);
  from = game->Output().size();
  game->Send("\xc2\xa0");
  ASSERT_TRUE(game->ReadUntil(kShellBanner, from, 20)) << "U+00A0 alone is Alt+Space";
  game->Send("sleep 1004 & echo $! > job1.pid; exit\r");
  ASSERT_TRUE(game->ReadUntil(kEnter, from, 20)) << "the game's picture is back";
  pid_t job = 0;
  ASSERT_TRUE(WaitFor([&] { return (job = ReadPid(dir_ / "job1.pid")) > 0; }, 10));
  EXPECT_TRUE(WaitFor([&] { return Gone(job); }, 10))
      << "the job left in the background ends with the shell";
  if (!Gone(job)) kill(job, SIGKILL);

  game->ReadUntilQuiet(0.3, 10);
  from = game->Output().size();
  game->Send("\x1b ");
  ASSERT_TRUE(game->ReadUntil(kShellBanner, from, 20));
  game->Send("sleep 1005 & echo $! > job2.pid\r");
  ASSERT_TRUE(WaitFor([&] { return (job = ReadPid(dir_ / "job2.pid")) > 0; }, 10));
  kill(game->Pid(), SIGHUP);
  EXPECT_EQ(game->Wait(20), 128 + SIGHUP);
  EXPECT_TRUE(WaitFor([&] { return Gone(job); }, 10))
      << "the job ends with the game that ended during the shell";
  if (!Gone(job)) kill(job, SIGKILL);
}

}  // namespace
