// The window among the desktop's own keys and the game's mouse reads: under a stacking
// window manager (openbox) Alt+Tab and Alt+F4 work in a window as in any other, Alt+F4 ends
// the game as the close button does, and in full screen the game has the keyboard (Alt+Space
// opens its command interpreter). A click is taken when it is made: one made while the game
// reads no mouse is not taken later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WindowPictures.h"
#include "platform/realtime/Letterbox.h"
#include "support/X11Session.h"

namespace {

using namespace x11session;

class WindowDesktopTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HaveProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
    // Openbox with its default configuration (nothing of the user's), ready once it has run
    // its start-up command.
    const std::string ready = dir_ / "wm-ready";
    Launch launch;
    launch.argv = {"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"};
    launch.env = {{"DISPLAY", x_->Display()},
                  {"HOME", dir_.Path().string()},
                  {"XDG_CONFIG_HOME", dir_ / "wm-config"}};
    launch.stderr_path = dir_ / "openbox.txt";
    wm_ = std::make_unique<Child>(launch);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ready); }, 15))
        << "openbox did not start: " << ReadText(dir_ / "openbox.txt");
  }

  void TearDown() override {
    game_.reset();
    wm_.reset();
    XvfbTest::TearDown();
  }

  // The next run opens in full screen.
  void KeepFullScreen() {
    std::filesystem::create_directories(dir_ / "config/pentoro");
    std::ofstream(dir_ / "config/pentoro/window") << "width=640\nheight=480\nfullscreen=1\n";
  }

  std::string ActiveWindow() const {
    const auto [ok, out] = x_->Run("xdotool getactivewindow");
    return ok ? out.substr(0, out.find('\n')) : "";
  }

  bool Activate(const std::string& window) const {
    return WaitFor(
        [&] {
          x_->Run("xdotool windowactivate --sync " + window);
          return ActiveWindow() == window;
        },
        10, 0.2);
  }

  std::unique_ptr<Child> wm_;
};

TEST_F(WindowDesktopTest, AltTabInAWindowReachesTheWindowManager) {
  Launch other;
  other.argv = {"xlogo"};
  other.env = {{"DISPLAY", x_->Display()}};
  Child logo(other);
  std::string logo_window;
  ASSERT_TRUE(WaitFor([&] { return !(logo_window = x_->FindWindow("xlogo")).empty(); }, 15));
  // A window from the start, and one that was in full screen (where the game has the
  // keyboard) until F11.
  for (const bool was_full_screen : {false, true}) {
    SCOPED_TRACE(was_full_screen ? "out of full screen" : "a window from the start");
    if (was_full_screen) KeepFullScreen();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Activate(window_));
    if (was_full_screen) {
      Keys("key F11");
      ASSERT_TRUE(WaitFor(
          [&] {
            const std::optional<Image> shot = Screenshot(*x_, window_, dir_ / "window.xwd");
            return shot && shot->width < 1280;
          },
          10, 0.2))
          << "still in full screen";
      ASSERT_TRUE(Activate(window_));
    }
    // The window manager switches to the other window; a grab in the game would keep the
    // keys from it.
    ASSERT_TRUE(x_->Run("xdotool key alt+Tab").first);
    EXPECT_TRUE(WaitFor([&] { return ActiveWindow() == logo_window; }, 5, 0.1))
        << "the active window is still " << ActiveWindow() << ", the game's is " << window_;
    EXPECT_TRUE(game_->Running());
    EXPECT_EQ(game_->Stop(), 0);
    game_.reset();
  }
}

TEST_F(WindowDesktopTest, AltF4EndsTheGameInAWindowAndInFullScreen) {
  for (const bool full_screen : {false, true}) {
    SCOPED_TRACE(full_screen ? "full screen" : "in a window");
    if (full_screen) KeepFullScreen();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Activate(window_));
    ASSERT_TRUE(x_->Run("xdotool key alt+F4").first);
    EXPECT_TRUE(game_->WaitExit(10)) << "the game is still running";
    EXPECT_EQ(game_->Stop(), 0);
    EXPECT_EQ(ReadText(dir_ / "stderr.txt"), "");
    game_.reset();
  }
}

TEST_F(WindowDesktopTest, AltSpaceInFullScreenOpensTheCommandInterpreter) {
  KeepFullScreen();
  StartGame({{"SDL_AUDIODRIVER", "dummy"}, {"COMSPEC", "/bin/sh"}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Activate(window_));
  // The board, drawn once the game has set up its keys.
  const std::string board = dir_ / "board.png";
  ASSERT_TRUE(Shell("cd '" + dir_.Path().string() + "' && '" + PENTORO_BINARY +
                    "' --headless --seed 1 --keys '<wait 6>' --screenshot '" + board + "'")
                  .first);
  const std::optional<Image> expected = ReadImage(board);
  ASSERT_TRUE(expected.has_value());
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::optional<Image> shot = Screenshot(*x_, window_, dir_ / "window.xwd");
        return shot && shot->width == 1280 && PixelsDiffering(*shot, *expected) == 0;
      },
      20, 0.2))
      << "no board in full screen";
  Keys("key alt+space");
  Keys("type --delay 40 'touch interpreter-ran'");
  Keys("key Return");
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir_ / "interpreter-ran"); }, 10));
  EXPECT_EQ(game_->Stop(), 0);
}

// Clicks made while the game reads no mouse, in games recorded with --record: the recording
// has a click exactly where the game took one.
class WindowClickTest : public XvfbTest {
 protected:
  // Starts a game of these players (no computer), typed in the window, and waits for its
  // board.
  void Setup(const std::vector<std::string>& players) {
    std::string keys = std::to_string(players.size());
    for (const std::string& name : players) keys += name + "<Enter>";
    keys += "n";
    const std::string png = dir_ / "setup.png";
    ASSERT_TRUE(Shell("cd '" + dir_.Path().string() + "' && '" + PENTORO_BINARY +
                      "' --headless --seed 1 --keys '" + keys + "' --screenshot '" + png + "'")
                    .first);
    const std::optional<Image> expected = ReadImage(png);
    ASSERT_TRUE(expected.has_value());
    StartGame({{"SDL_AUDIODRIVER", "dummy"}}, {"--record", "game.rec"});
    ASSERT_FALSE(HasFatalFailure());
    Keys("type " + std::to_string(players.size()));
    for (const std::string& name : players) {
      Keys("type --delay 80 " + name);
      Keys("key Return");
    }
    Keys("type n");
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::optional<Image> shot = Shot();
          return shot && PixelsDiffering(*shot, *expected) == 0;
        },
        20, 0.2))
        << "no board";
  }

  std::optional<Image> Shot() { return Screenshot(*x_, window_, dir_ / "window.xwd"); }

  // Waits until the window's picture stops changing (a roll has been shown).
  void Settle() {
    std::optional<Image> last;
    WaitFor(
        [&] {
          const std::optional<Image> shot = Shot();
          const bool settled = shot && last && PixelsDiffering(*shot, *last) == 0;
          last = shot;
          return settled;
        },
        15, 0.5);
  }

  // A click at pixel (x, y) of the 640x350 mode, through the window's letterbox.
  void Click(int x, int y) {
    const std::optional<Image> shot = Shot();
    ASSERT_TRUE(shot.has_value());
    const pentoro::PixelRect r = pentoro::Letterbox(shot->width, shot->height, 640, 350).Picture();
    const int wx = r.x + static_cast<int>((x + 0.5) * r.w / 640);
    const int wy = r.y + static_cast<int>((y + 0.5) * r.h / 350);
    Keys("mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy) +
         " click 1");
  }

  // Ends the game; its recording.
  std::string Recording() {
    EXPECT_EQ(game_->Stop(), 0);
    return ReadText(dir_ / "game.rec");
  }

  // The state the recording replays to.
  nlohmann::json Replayed() {
    const std::string command = "cd '" + dir_.Path().string() + "' && '" + PENTORO_BINARY +
                                "' --headless --replay --script game.rec --dump-state replay.json";
    EXPECT_TRUE(Shell(command).first) << command;
    return nlohmann::json::parse(ReadText(dir_ / "replay.json"), nullptr, false);
  }
};

TEST_F(WindowClickTest, AClickWhileTypingHasTheMouseOffIsNotTakenWhenF5TurnsItOn) {
  Setup({"Ann"});
  ASSERT_FALSE(HasFatalFailure());
  Keys("type r");  // a single player typed: the mouse is off
  Settle();
  Click(330, 257);  // the third die
  Keys("sleep 0.5 key F5");
  Keys("sleep 1");
  const std::string recording = Recording();
  EXPECT_NE(recording.find("<F5>"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("<click"), std::string::npos) << recording;
  const nlohmann::json state = Replayed();
  EXPECT_EQ(state["MouseOn"], 1) << recording;
  EXPECT_EQ(state["DiscardMark"], nlohmann::json::parse("[0, 0, 0, 0, 0, 0, 0]")) << recording;
}

TEST_F(WindowClickTest, AStrayClickInOnePlayersKeyboardTurnDoesNotRollForTheNext) {
  Setup({"Ann", "Bob"});
  ASSERT_FALSE(HasFatalFailure());
  Keys("type r");
  Settle();
  Click(50, 300);  // Roll, while Ann plays by the keyboard
  Keys("sleep 0.3 type --delay 150 scn");
  Keys("sleep 1.5");  // Bob's turn: the mouse is on again
  const std::string recording = Recording();
  EXPECT_EQ(recording.find("<click"), std::string::npos) << recording;
  const nlohmann::json state = Replayed();
  EXPECT_EQ(state["CurrentPlayer"], 2) << recording;
  EXPECT_EQ(state["MouseOn"], 1) << recording;
  EXPECT_EQ(state["RollCount"], 0) << recording;
}

}  // namespace
