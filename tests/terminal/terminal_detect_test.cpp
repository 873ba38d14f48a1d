// What the terminal front end finds out about the terminal, on a pseudo-terminal of the
// test's own: the picture protocol from the terminal's type and its device attributes, and
// sound only where the player sits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Pty.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace {

namespace fs = std::filesystem;

class Detection : public testing::Test {
 protected:
  std::unique_ptr<ptytest::PtyGame> Start(std::vector<std::string> env,
                                          std::vector<std::string> flags = {"--terminal"}) {
    env.insert(env.begin(), {"TMUX=", "STY=", "COLORTERM=", "SDL_AUDIODRIVER=dummy"});
    std::vector<std::string> argv = {PENTORO_BINARY, "--seed", "1"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    return std::make_unique<ptytest::PtyGame>(argv, env, dir_.string(), 100, 40, 800, 640);
  }
  testing_support::ScratchDir scratch_{"pentoro-detect"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(Detection, DeviceAttributesDecideOnSixelWhenTheTypeIsUnknown) {
  const struct {
    const char* answer;
    const char* begins;  // what the picture starts with
  } cases[] = {
      {"\x1b[?62;4;22c", "\x1bP"},   // sixel among the attributes
      {"\x1b[?62;22c", "\x1b[38;"},  // none: symbols
  };
  for (const auto& c : cases) {
    auto game = Start({"TERM=xterm-256color"});
    ASSERT_TRUE(game->ReadUntil("\x1b[c", 0, 20)) << "the device attributes query";
    const std::size_t asked = game->Output().size();
    game->Send(c.answer);
    EXPECT_TRUE(game->ReadUntil(c.begins, asked, 20)) << c.answer;
  }
  // No answer at all: symbols, after a short wait.
  auto silent = Start({"TERM=xterm-256color"});
  EXPECT_TRUE(silent->ReadUntil("\x1b[48;", 0, 20));
}

TEST_F(Detection, TheTerminalTypeNamesTheProtocol) {
  auto kitty = Start({"TERM=xterm-kitty"});
  EXPECT_TRUE(kitty->ReadUntil("\x1b_Ga=T", 0, 20));
  EXPECT_EQ(kitty->Output().find("\x1b[c"), std::string::npos) << "no query needed";
  auto iterm = Start({"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"});
  EXPECT_TRUE(iterm->ReadUntil("\x1b]1337;File=", 0, 20));
  // Forced, whatever the terminal says.
  auto forced = Start({"TERM=xterm-kitty"}, {"--terminal=symbols"});
  EXPECT_TRUE(forced->ReadUntil("\x1b[38;2;", 0, 20)) << "true colour from the type";
  EXPECT_EQ(forced->Output().find("\x1b_G"), forced->Output().find("\x1b_Ga=d\x1b\\"))
      << "no image but the deletion of images at the end";
  auto indexed = Start({"TERM=screen"}, {"--terminal=symbols"});
  EXPECT_TRUE(indexed->ReadUntil("\x1b[38;5;", 0, 20)) << "256 colours";
}

TEST_F(Detection, SoundOnALocalDeviceAndNoneOverSsh) {
  // The reminder 5 seconds in beeps; SDL's disk driver stands in for the device.
  const std::string raw = (dir_ / "audio.raw").string();
  {
    auto local = Start({"TERM=screen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw,
                        "SSH_CONNECTION=", "SSH_CLIENT=", "SSH_TTY="},
                       {"--terminal=symbols"});
    local->ReadUntilQuiet(7, 7);
  }
  const std::string samples = tmuxtest::ReadText(raw);
  bool loud = false;
  for (std::size_t i = 0; i + 1 < samples.size() && !loud; i += 2)
    loud = std::abs(static_cast<short>((samples[i] & 0xFF) | (samples[i + 1] << 8))) > 3000;
  EXPECT_TRUE(loud) << samples.size() << " bytes of sound";

  fs::remove(raw);
  {
    auto remote = Start({"TERM=screen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw,
                         "SSH_CONNECTION=10.0.0.1 22 10.0.0.2 22"},
                        {"--terminal=symbols"});
    remote->ReadUntilQuiet(1, 1);
  }
  EXPECT_FALSE(fs::exists(raw)) << "no audio device opened over SSH";
}

}  // namespace

namespace {

TEST_F(Detection, TheCellSizeIsAskedForWhenTheTerminalSizeHasNoPixels) {
  const std::string binary = PENTORO_BINARY;
  // 100x40 cells and no pixel size: the game asks the cell's size, the answer is 8x16 pixels;
  // the sixel strips are then 800 pixels wide (a sixel image's raster attributes say so).
  ptytest::PtyGame asked({binary, "--terminal=sixel", "--seed", "1"},
                         {"TERM=xterm-256color", "TMUX=", "SDL_AUDIODRIVER=dummy"}, dir_.string(),
                         100, 40);
  ASSERT_TRUE(asked.ReadUntil("\x1b[16t\x1b[c", 0, 20));
  const std::size_t at = asked.Output().size();
  asked.Send("\x1b[6;16;8t\x1b[?62;4c");
  EXPECT_TRUE(asked.ReadUntil("\"1;1;800;48", at, 20));
  // No answer: cells of 10x20 pixels are taken.
  ptytest::PtyGame silent({binary, "--terminal=sixel", "--seed", "1"},
                          {"TERM=xterm-256color", "TMUX=", "SDL_AUDIODRIVER=dummy"}, dir_.string(),
                          100, 40);
  EXPECT_TRUE(silent.ReadUntil("\"1;1;", 0, 20));
  EXPECT_TRUE(silent.ReadUntil(";60#", 0, 5)) << "strips of three 20-pixel rows";
}

}  // namespace
