// The shell in the real window: Alt+Space from the keyboard opens the command interpreter,
// typed keys reach it, exit brings the board back, and ending the game while it runs (closing
// it, SIGTERM, SIGHUP, the X connection lost) leaves no process of the interpreter's session
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "WindowPictures.h"
#include "platform/host/ProcessSession.h"
#include "support/X11Session.h"

namespace {

using namespace x11session;

class WindowShellTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StartGame({{"SDL_AUDIODRIVER", "dummy"}, {"COMSPEC", "/bin/sh"}});
  }

  // The picture of a headless run of the same game on `keys`.
  Image Headless(const std::string& keys) {
    const std::string png = dir_ / "headless.png";
    const std::string command = "cd '" + dir_.Path().string() + "' && COMSPEC=/bin/sh '" +
                                PENTORO_BINARY + "' --headless --seed 1 --keys '" + keys +
                                "' --screenshot '" + png + "'";
    EXPECT_TRUE(Shell(command).first) << command;
    return ReadImage(png).value_or(Image{});
  }

  // Waits until the window shows `expected`; the pixels differing at the last look.
  int WaitForPicture(const Image& expected, double seconds) {
    int differing = -1;
    WaitFor(
        [&] {
          if (const std::optional<Image> shot = Screenshot(*x_, window_, dir_ / "window.xwd"))
            differing = PixelsDiffering(*shot, expected);
          return differing == 0;
        },
        seconds, 0.2);
    return differing;
  }

  // Opens the interpreter and has it start a job in a process group of its own, then ignore
  // the hang-up; the session's number, or 0 when that did not come about.
  pid_t StartJobInStubbornInterpreter() {
    if (WaitForPicture(Headless("<wait 6>"), 20) != 0) {
      ADD_FAILURE() << "no board";
      return 0;
    }
    Keys("key alt+space");
    if (WaitForPicture(Headless("<wait 6><Alt+Space>"), 10) != 0) {
      ADD_FAILURE() << "no interpreter";
      return 0;
    }
    Keys("type --delay 40 \"sleep 1000 & echo \\$\\$ \\$! >session; trap '' HUP\"");
    Keys("key Return");
    const std::string session_file = dir_ / "session";
    if (!WaitFor([&] { return ReadText(session_file).find('\n') != std::string::npos; }, 10)) {
      ADD_FAILURE() << "the interpreter never told its session";
      return 0;
    }
    const pid_t sid = std::stoi(ReadText(session_file));
    const pid_t job = std::stoi(ReadText(session_file).substr(ReadText(session_file).find(' ')));
    EXPECT_EQ(getsid(job), sid);
    EXPECT_NE(getpgid(job), sid);
    return sid;
  }
};

TEST_F(WindowShellTest, AltSpaceOpensTheInterpreterAndExitBringsTheBoardBack) {
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>"), 20), 0);
  Keys("key alt+space");
  const Image shell = Headless("<wait 6><Alt+Space>");
  ASSERT_EQ(shell.height, 350);
  EXPECT_EQ(WaitForPicture(shell, 10), 0) << "the interpreter's prompt in text mode";

  Keys("type --delay 60 exit");
  Keys("key Return");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6><Alt+Space>exit<Enter>"), 10), 0);
  EXPECT_TRUE(game_->Running());
  EXPECT_EQ(game_->Stop(), 0);
}

// The headless picture shows the cursor in its visible half; the window blinks it, so it
// shows that picture and, at other moments, the same picture without the cursor's two lines.
TEST_F(WindowShellTest, TheCursorBlinks) {
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>"), 20), 0);
  Keys("key alt+space");
  const Image shown = Headless("<wait 6><Alt+Space>");
  ASSERT_EQ(shown.height, 350);
  ASSERT_EQ(WaitForPicture(shown, 10), 0);

  // The cursor: the one cell whose scan lines 11 and 12 are lit while the rest is dark.
  Image hidden = shown;
  int cursors = 0;
  const auto dark = [&](int x, int y) {
    const unsigned char* c = shown.At(x, y);
    return c[0] == 0 && c[1] == 0 && c[2] == 0;
  };
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      bool underline = true;
      for (int y = 0; y < 14 && underline; ++y)
        for (int x = 0; x < 8 && underline; ++x)
          underline = dark(column * 8 + x, row * 14 + y) != (y == 11 || y == 12);
      if (!underline) continue;
      ++cursors;
      for (int y : {11, 12})
        for (int x = 0; x < 8; ++x) {
          const std::size_t i = (static_cast<std::size_t>(row * 14 + y) * 640 + column * 8 + x) * 3;
          hidden.rgb[i] = hidden.rgb[i + 1] = hidden.rgb[i + 2] = 0;
        }
    }
  }
  ASSERT_EQ(cursors, 1) << "the headless picture shows one cursor";
  EXPECT_EQ(WaitForPicture(hidden, 10), 0) << "the cursor's hidden half";
  EXPECT_EQ(WaitForPicture(shown, 10), 0) << "and its shown half again";
  EXPECT_EQ(game_->Stop(), 0);
}

TEST_F(WindowShellTest, EndingTheGameWhileTheInterpreterRunsEndsTheInterpreter) {
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>"), 20), 0);
  Keys("key alt+space");
  ASSERT_EQ(WaitForPicture(Headless("<wait 6><Alt+Space>"), 10), 0);
  // Function keys go to the interpreter too (Ctrl+U then drops them from the line). Then it
  // tells its process number and becomes a program that neither hangs up nor reads input.
  Keys("key F2 F1 ctrl+u");
  Keys("type --delay 40 \"trap '' HUP; echo \\$\\$ >pid; exec sleep 100\"");
  Keys("key Return");
  const std::string pid_file = dir_ / "pid";
  ASSERT_TRUE(WaitFor([&] { return ReadText(pid_file).find('\n') != std::string::npos; }, 10));
  const pid_t pid = std::stoi(ReadText(pid_file));
  ASSERT_EQ(kill(pid, 0), 0);

  EXPECT_EQ(game_->Stop(), 0);  // SIGTERM reaches the game as closing the window does
  EXPECT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 5)) << "the interpreter is still there";
}

TEST_F(WindowShellTest, AHangUpEndsTheGameAndEveryProcessOfTheInterpretersSession) {
  const pid_t sid = StartJobInStubbornInterpreter();
  ASSERT_GT(sid, 0);
  kill(game_->Pid(), SIGHUP);
  ASSERT_TRUE(game_->WaitExit(10)) << "the hang-up did not end the game";
  EXPECT_EQ(game_->Stop(), 0);
  EXPECT_TRUE(pentoro::SessionMembers(sid).empty())
      << "a process of the interpreter's session is still there";
}

// Xlib ends the program itself when the connection breaks: the server stops, or another
// client has the server close it (as xkill does).
TEST_F(WindowShellTest, ALostXConnectionEndsEveryProcessOfTheInterpretersSession) {
  const struct {
    const char* how;
    bool server_stops;
  } cases[] = {{"the X server stops", true}, {"another client kills the window", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (!game_) StartGame({{"SDL_AUDIODRIVER", "dummy"}, {"COMSPEC", "/bin/sh"}});
    const pid_t sid = StartJobInStubbornInterpreter();
    ASSERT_GT(sid, 0);
    if (c.server_stops)
      x_.reset();
    else
      ASSERT_TRUE(x_->Run("xdotool windowkill " + window_).first);
    ASSERT_TRUE(game_->WaitExit(10)) << "the game did not end";
    game_.reset();
    EXPECT_TRUE(pentoro::SessionMembers(sid).empty())
        << "a process of the interpreter's session is still there";
    if (!x_) x_ = std::make_unique<Xvfb>();
    ASSERT_TRUE(x_->Ready());
  }
}

}  // namespace
