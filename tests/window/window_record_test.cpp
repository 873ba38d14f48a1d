// --record in the real window: a turn played with xdotool's keys and clicks, on the window's
// real clock and random faces, replays headless to the same board, and to the same state
// every time. A recording nobody reads any more fails the run, not the window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "WindowPictures.h"
#include "game/GameState.h"
#include "platform/realtime/Letterbox.h"
#include "support/X11Session.h"

namespace card = pentoro::card;

namespace {

using namespace x11session;

class WindowRecordTest : public XvfbTest {
 protected:
  // A headless run in the test's directory: its status; the PNG and state in `name`.*.
  int Headless(const std::string& flags, const std::string& name) {
    const std::string command = "cd '" + dir_.Path().string() + "' && '" + PENTORO_BINARY +
                                "' --headless --date 01-02-2024 " + flags + " --screenshot " +
                                name + ".png --dump-state " + name + ".json 2>/dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  std::optional<Image> Shot() { return Screenshot(*x_, window_, dir_ / "window.xwd"); }

  // Waits until the window shows the picture `png`; the pixels that differed last.
  int WaitForPicture(const std::string& png, double seconds) {
    const std::optional<Image> expected = ReadImage(dir_ / png);
    if (!expected) return -1;
    int differing = -1;
    WaitFor(
        [&] {
          if (const std::optional<Image> shot = Shot())
            differing = PixelsDiffering(*shot, *expected);
          return differing == 0;
        },
        seconds, 0.2);
    return differing;
  }

  void Xdotool(const std::string& args) {
    ASSERT_TRUE(x_->Run("xdotool windowfocus --sync " + window_).first);
    ASSERT_TRUE(x_->Run("xdotool " + args).first) << args;
  }

  // A click at pixel (x, y) of the 640x350 mode, through the window's letterbox.
  void Click(int x, int y) {
    const std::optional<Image> shot = Shot();
    ASSERT_TRUE(shot.has_value());
    const pentoro::PixelRect r = pentoro::Letterbox(shot->width, shot->height, 640, 350).Picture();
    const int wx = r.x + static_cast<int>((x + 0.5) * r.w / 640);
    const int wy = r.y + static_cast<int>((y + 0.5) * r.h / 350);
    Xdotool("mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy) +
            " click 1");
  }
};

TEST_F(WindowRecordTest, ATurnPlayedInTheWindowReplaysHeadless) {
  ASSERT_EQ(Headless("--keys '2Ann<Enter>Bob<Enter>n'", "setup"), 0);
  StartGame({{"SDL_AUDIODRIVER", "dummy"}}, {"--date", "01-02-2024", "--record", "game.rec"});
  ASSERT_FALSE(HasFatalFailure());

  Xdotool("type --delay 80 2Ann");
  Xdotool("key Return");
  Xdotool("type --delay 80 Bob");
  Xdotool("key Return");
  Xdotool("type n");
  ASSERT_EQ(WaitForPicture("setup.png", 15), 0) << ReadText(dir_ / "game.rec");
  Click(50, 300);   // Roll
  Click(230, 255);  // marks the second die
  Xdotool("key --delay 150 F2 3 r F2");
  Xdotool("type --delay 150 sc");
  // The window's last picture, once it has stopped changing (the score is on the card).
  std::optional<Image> last;
  WaitFor(
      [&] {
        const std::optional<Image> shot = Shot();
        const bool settled = shot && last && PixelsDiffering(*shot, *last) == 0;
        last = shot;
        return settled;
      },
      15, 1.0);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(game_->Stop(), 0);  // SIGTERM: the game ends as when the window is closed

  const std::string recording = ReadText(dir_ / "game.rec");
  EXPECT_EQ(recording.rfind("<wait ", 0), 0u) << recording;
  for (const char* token : {"<Enter>", "<click 50 300>", "<click 230 255>", "<F2>"})
    EXPECT_NE(recording.find(token), std::string::npos) << token << " in\n" << recording;
  // Five faces for the roll, and one for each die marked (by the click and by the key 3).
  std::size_t faces = 0;
  for (std::size_t at = 0; (at = recording.find("<dice", at)) != std::string::npos; ++at)
    faces += static_cast<std::size_t>(
        std::count(recording.begin() + static_cast<std::ptrdiff_t>(at),
                   recording.begin() + static_cast<std::ptrdiff_t>(recording.find('>', at)), ' '));
  EXPECT_EQ(faces, 5u + 1u + 1u) << recording;

  // Replayed from another seed: the faces come from the recording.
  ASSERT_EQ(Headless("--seed 2 --script game.rec", "first"), 0);
  ASSERT_EQ(Headless("--seed 2 --script game.rec", "second"), 0);
  const nlohmann::json first = nlohmann::json::parse(ReadText(dir_ / "first.json"));
  EXPECT_EQ(first, nlohmann::json::parse(ReadText(dir_ / "second.json")));
  EXPECT_EQ(first["RollCount"], 2);
  EXPECT_EQ(first["SoundOn"], 1) << "F2 twice";
  EXPECT_NE(first["ScoreCard"][1][card::Chance], "     ") << "Ann scored her chance";
  const std::optional<Image> replayed = ReadImage(dir_ / "first.png");
  ASSERT_TRUE(replayed.has_value());
  EXPECT_EQ(PixelsDiffering(*last, *replayed), 0) << recording;
}

// `pentoro --record /dev/stdout | head -c 60`: the pipe's reader goes while the game goes on.
TEST_F(WindowRecordTest, ARecordingWhoseReaderHasGoneFailsTheRunNotTheWindow) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // the game has the write end only
  StartGame({{"SDL_AUDIODRIVER", "dummy"}}, {"--record", "/dev/fd/" + std::to_string(fds[1])});
  close(fds[1]);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor(
      [&] { return ReadText(dir_ / "stderr.txt").find("recording to") != std::string::npos; }, 20));
  close(fds[0]);
  // On a pipe each key's segment is written when the next key comes.
  Xdotool("type --delay 100 1Ann");
  ASSERT_TRUE(WaitFor(
      [&] {
        return ReadText(dir_ / "stderr.txt").find("cannot write the recording") !=
               std::string::npos;
      },
      20))
      << ReadText(dir_ / "stderr.txt");
  EXPECT_TRUE(game_->Running()) << "the window went with the recording";
  EXPECT_EQ(game_->Stop(), 4) << "an output that could not be written whole";
}

}  // namespace
