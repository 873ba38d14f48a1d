// What the terminal front end leaves behind and how it ends, on pseudo-terminals of the tests'
// own: the sequences it sends on the way out, and an end asked for while the terminal has
// stopped reading.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Pty.h"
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
                                          int width_px = 0, int height_px = 0) {
    const std::vector<std::string> argv = {PENTORO_BINARY, "--terminal=" + mode, "--seed", "1"};
    const std::vector<std::string> env = {"TERM=xterm-256color", "TMUX=", "STY=", "COLORTERM=",
                                          "SDL_AUDIODRIVER=dummy"};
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

}  // namespace
