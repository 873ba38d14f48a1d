// The terminal front end on a pseudo-terminal of the test's own, where nothing stands between
// the game and the bytes: hostile input, and an output file that reaches its size limit.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/Pty.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// The end of what the game writes when it gives the terminal back: the cursor shown again,
// out of the alternate screen.
constexpr char kLeaveEnd[] = "\x1b[?25h\x1b[?1049l";
constexpr char kEnter[] = "\x1b[?1049h";

class PtyTerminal : public testing::Test {
 protected:
  // The game in symbol mode, started through the shell with `limits` (ulimit commands, or
  // "true") in force.
  std::unique_ptr<ptytest::PtyGame> Start(const std::string& limits,
                                          const std::vector<std::string>& flags = {}) {
    std::vector<std::string> argv = {
        "/bin/sh", "-c", limits + " && exec \"$0\" \"$@\"", PENTORO_BINARY, "--terminal=symbols",
        "--seed",  "1"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    const std::vector<std::string> env = {
        "TERM=xterm-256color", "TMUX=", "STY=", "COLORTERM=", "SDL_AUDIODRIVER=dummy",
        "COMSPEC=/bin/true"};
    return std::make_unique<ptytest::PtyGame>(argv, env, dir_.string(), 100, 40);
  }

  // Whether the game gave the terminal back after it last took it.
  static bool Restored(const ptytest::PtyGame& game) {
    const std::string& out = game.Output();
    const std::size_t entered = out.rfind(kEnter);
    return entered != std::string::npos && out.find(kLeaveEnd, entered) != std::string::npos;
  }

  testing_support::ScratchDir scratch_{"pentoro-pty"};
  const fs::path dir_ = scratch_.Path();
};

// Writing past the file size limit is an error of that write, not the end of the game: the
// game goes on, gives the terminal back at its end and exits with status 4.
TEST_F(PtyTerminal, ARecordingCutShortByTheFileSizeLimitEndsWithStatusFour) {
  auto game = Start("ulimit -f 1", {"--record", "game.rec"});
  ASSERT_TRUE(game->ReadUntil(kEnter, 0, 20));
  game->ReadUntilQuiet(0.5, 10);
  // Page Down, which the game refuses with a beep, is 17 bytes of the recording with its wait.
  for (int i = 0; i < 40; ++i) {
    game->Send("\x1b[6~");
    game->ReadUntilQuiet(0.12, 1);
  }
  // One player, then the quit question of the turn, answered yes.
  for (const char* key : {"1", "A", "n", "n", "\r", "n", "\x1b", "y"}) {
    game->ReadUntilQuiet(0.5, 10);
    game->Send(key);
  }
  EXPECT_EQ(game->Wait(30), 4);
  EXPECT_TRUE(Restored(*game));
  const std::string stderr_text = testing_support::ReadFile(dir_ / "stderr.txt");
  EXPECT_NE(stderr_text.find("cannot write the recording game.rec (File too large)"),
            std::string::npos)
      << stderr_text;
  EXPECT_NE(testing_support::ReadFile(dir_ / "game.rec").find("<PgDn>"), std::string::npos);
}

// Sequences that made libtermkey read outside its tables, from a terminal or from anyone who
// can write to it, reach the game as nothing; it plays on and ends as asked.
TEST_F(PtyTerminal, HostileControlSequencesAreDroppedAndTheGamePlaysOn) {
  auto game = Start("true");
  ASSERT_TRUE(game->ReadUntil(kEnter, 0, 20));
  game->ReadUntilQuiet(0.5, 10);
  for (const std::string bytes :
       {"\x1b[*A", "\x9b*A", "\x1b[<P", "\x1b\x1b[?A", "\x1b[u", "\x1b[27~", "\x1b[>1;2R",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20A", "\x1b[99999999999999999999A",
        "\x1b[6;999999999;999999999t", "\x1b[<0;99999;99999M\x1b[<0;0;0m", "\x1b[<64;;M"}) {
    game->Send(bytes);
    game->ReadUntilQuiet(0.2, 2);
  }
  // Still the game's: a key is answered.
  const std::size_t before = game->Output().size();
  game->Send("1");
  game->ReadUntilQuiet(0.5, 10);
  EXPECT_GT(game->Output().size(), before);
  ASSERT_EQ(kill(game->Pid(), SIGTERM), 0);
  EXPECT_EQ(game->Wait(30), 128 + SIGTERM);
  EXPECT_TRUE(Restored(*game));
}

}  // namespace
