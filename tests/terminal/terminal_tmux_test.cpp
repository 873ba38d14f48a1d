// The terminal front end in a real terminal: tmux, in symbol mode. The pane's cells are read
// back with their colours and compared with the headless picture scaled the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/terminal/TerminalLayout.h"
#include "platform/terminal/TerminalPicture.h"
#include "scenario/Harness.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"

namespace {

using tmuxtest::Session;
namespace fs = std::filesystem;

struct Match {
  int uniform = 0;    // picture cells whose mode pixels are all of one colour
  int differing = 0;  // of those, cells that show another colour
  int cells = 0;
};

// Every cell of the picture whose area of the mode picture is of one colour must show that
// colour in the pane, as a blank on it or a full block of it.
Match CompareWithPane(const tmuxtest::Screen& pane, const scenario::Picture& mode, int columns,
                      int rows) {
  const pentoro::TerminalLayout layout(pentoro::TerminalSize{columns, rows, 0, 0});
  Match m;
  for (int row = 0; row < layout.Height(); ++row) {
    for (int column = 0; column < layout.Width(); ++column) {
      ++m.cells;
      // The mode pixels the cell's samples come from (nearest neighbour, as drawn).
      constexpr int kSamples = pentoro::TerminalPicture::kSamplesPerCell;
      const auto source = [](int i, int size, int to) {
        return static_cast<int>((2LL * i + 1) * size / (2LL * to));
      };
      const std::uint32_t first =
          mode.At(source(column * kSamples, mode.width, layout.Width() * kSamples),
                  source(row * kSamples, mode.height, layout.Height() * kSamples));
      bool one = true;
      for (int sy = row * kSamples; sy < (row + 1) * kSamples && one; ++sy)
        for (int sx = column * kSamples; sx < (column + 1) * kSamples && one; ++sx)
          one = mode.At(source(sx, mode.width, layout.Width() * kSamples),
                        source(sy, mode.height, layout.Height() * kSamples)) == first;
      if (!one) continue;
      ++m.uniform;
      const std::size_t r = static_cast<std::size_t>(layout.Top() + row);
      const std::size_t c = static_cast<std::size_t>(layout.Left() + column);
      const long shown = r < pane.size() && c < pane[r].size() ? pane[r][c].Solid() : -3;
      if (shown != static_cast<long>(first)) {
        if (++m.differing <= 8 && shown != -3 && std::getenv("PENTORO_TEST_VERBOSE"))
          std::fprintf(stderr, "cell %d,%d: %06x shown as %lx '%s' %lx/%lx\n", column, row, first,
                       shown, pane[r][c].text.c_str(), pane[r][c].fg, pane[r][c].bg);
      }
    }
  }
  return m;
}

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (tmuxtest::Run("command -v tmux").first != 0) GTEST_SKIP() << "tmux is not installed";
  }
  // The tmux server keeps its socket in the test's directory: it goes first.
  void TearDown() override { session_.reset(); }

  // `stderr_file`: standard error to stderr.txt, else on the terminal.
  void Start(const std::string& flags = "", int columns = 160, int rows = 50,
             bool stderr_file = true) {
    columns_ = columns, rows_ = rows;
    session_ = std::make_unique<Session>(
        dir_,
        "env COLORTERM=truecolor SHELL=/bin/sh COMSPEC= XDG_CACHE_HOME=" +
            tmuxtest::Quote(PENTORO_ADVISOR_CACHE) + " " + tmuxtest::Quote(PENTORO_BINARY) +
            " --terminal=sextants --seed 1 " + flags + (stderr_file ? " 2> stderr.txt" : ""),
        columns, rows);
    ASSERT_TRUE(session_->Started());
  }

  scenario::Picture Headless(const std::string& keys) {
    const fs::path png = dir_ / "headless.png";
    // In a folder of its own, so that its high-score file is not the terminal game's.
    const std::string command = "mkdir -p " + tmuxtest::Quote(dir_.string()) + "/headless && cd " +
                                tmuxtest::Quote(dir_.string()) + "/headless && " +
                                tmuxtest::Quote(PENTORO_BINARY) + " --headless --seed 1 --keys " +
                                tmuxtest::Quote(keys) + " --screenshot " +
                                tmuxtest::Quote(png.string());
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
    return scenario::ReadPng(png);
  }

  // Waits until the pane shows `mode` (every one-colour cell right); the comparison last made.
  Match WaitForPicture(const scenario::Picture& mode, double seconds = 30) {
    Match last;
    tmuxtest::WaitFor(
        [&] {
          last = CompareWithPane(session_->Capture(), mode, columns_, rows_);
          return last.differing == 0;
        },
        seconds);
    return last;
  }

  // Types each key of `keys` once the game has answered the one before: the pane has changed
  // (each key of a turn changes the picture) and then stayed the same for a moment, so that
  // no key is typed ahead of the game (a key given up waiting for after a while).
  void TypeEach(const std::string& keys) {
    for (char k : keys) {
      const std::string before = session_->CaptureText();
      session_->Type(std::string(1, k));
      const auto typed = std::chrono::steady_clock::now();
      const bool changed = tmuxtest::WaitFor([&] { return session_->CaptureText() != before; }, 10);
      if (std::getenv("PENTORO_TEST_VERBOSE"))
        std::fprintf(
            stderr, "key %c: %s after %.2f s\n", k, changed ? "changed" : "no change",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count());
      Settle();
    }
  }

  // Waits until the pane has stayed the same for a moment (given up after a while).
  void Settle() { session_->Settle(); }

  // A click of the left button at board pixel (x, y): SGR reports of a press and a release
  // (1-based column and row) from the cell that shows it.
  void Click(int x, int y) {
    const pentoro::TerminalLayout layout(pentoro::TerminalSize{columns_, rows_, 0, 0});
    const int column = layout.Left() + x * layout.Width() / 640;
    const int row = layout.Top() + y * layout.Height() / 350;
    session_->Click(column, row);
  }

  bool WaitForExit(double seconds = 30) {
    return tmuxtest::WaitFor([&] { return session_->Exited(); }, seconds);
  }

  void ExpectTerminalRestored() {
    const std::string before = tmuxtest::ReadText(session_->File("before.txt"));
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(tmuxtest::ReadText(session_->File("after.txt")), before);
    // Out of the alternate screen, the cursor shown again, no mouse reports.
    const std::string modes =
        session_->Tmux("display-message -p '#{alternate_on} #{cursor_flag} #{mouse_any_flag}'");
    EXPECT_EQ(modes, "0 1 0\n");
  }

  testing_support::ScratchDir scratch_{"pentoro-terminal"};
  const fs::path dir_ = scratch_.Path();
  std::unique_ptr<Session> session_;
  int columns_ = 160, rows_ = 50;
};

TEST_F(TerminalTest, ShowsTheStartBoardAsTheHeadlessPictureAndQuits) {
  Start();
  const scenario::Picture board = Headless("<wait 6>");  // the player-count reminder drawn
  const Match seen = WaitForPicture(board);
  EXPECT_EQ(seen.differing, 0) << seen.uniform << " one-colour cells of " << seen.cells;
  EXPECT_GT(seen.uniform, seen.cells / 2);

  // In a turn Escape asks whether to quit, y quits: the terminal is as it was.
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("n");
  session_->Keys("Escape");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6>1Ann<Enter>n<Esc>")).differing, 0);
  session_->Type("y");
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 0);
  ExpectTerminalRestored();
  EXPECT_EQ(tmuxtest::ReadText(dir_ / "stderr.txt"), "");
}

TEST_F(TerminalTest, AWholeGameTypedIsPlayedRecordedAndScored) {
  Start("--record game.txt --date 07-04-1992");
  WaitForPicture(Headless("<wait 1>"));
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("n");
  for (const char* code : {"1", "2", "3", "4", "5", "6", "T", "F", "H", "S", "L", "P", "C"}) {
    TypeEach("R");
    session_->Type("S");  // asks for the score code without changing the picture
    TypeEach(std::string(code) + "N");
  }
  TypeEach("n");  // Play again? No.
  ASSERT_TRUE(WaitForExit(60)) << session_->CaptureText();
  EXPECT_EQ(session_->Status(), 0);
  ExpectTerminalRestored();
  EXPECT_NE(tmuxtest::ReadText(dir_ / "pentoro.cnf").find("Ann"), std::string::npos)
      << "the game went into the high-score list";

  // The recording replays headless to the same end.
  const std::string replay =
      "cd " + tmuxtest::Quote(dir_.string()) + " && mkdir -p replay && cd replay && " +
      tmuxtest::Quote(PENTORO_BINARY) +
      " --headless --date 07-04-1992 --script ../game.txt --dump-state state.json";
  EXPECT_EQ(tmuxtest::Run(replay).first, 0);
  const std::string state = tmuxtest::ReadText(dir_ / "replay" / "state.json");
  EXPECT_NE(state.find("\"Exited\":true"), std::string::npos) << state.substr(0, 200);
  EXPECT_EQ(tmuxtest::ReadText(dir_ / "replay" / "pentoro.cnf"),
            tmuxtest::ReadText(dir_ / "pentoro.cnf"));
}

TEST_F(TerminalTest, HelpShellAndResize) {
  Start();
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>")).differing, 0);
  // F1: three help pages, each ended by a key.
  session_->Keys("F1");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6><F1>")).differing, 0) << "the first help page";
  session_->Keys("Escape");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6><F1><Esc>")).differing, 0) << "the second page";
  session_->Keys("Tab");
  session_->Keys("Left");
  const std::string help = "<wait 6><F1><Esc><Tab><Left>";
  EXPECT_EQ(WaitForPicture(Headless(help)).differing, 0) << "the board again";

  // Alt+Space: the command interpreter on the terminal itself, until it exits.
  session_->Keys("M-Space");
  ASSERT_TRUE(tmuxtest::WaitFor(
      [&] { return session_->CaptureText().find("Type EXIT to return") != std::string::npos; }, 20))
      << session_->CaptureText();
  session_->Type("echo shell-$((6*7))");
  session_->Keys("Enter");
  EXPECT_TRUE(tmuxtest::WaitFor(
      [&] { return session_->CaptureText().find("shell-42") != std::string::npos; }, 20));
  session_->Type("exit");
  session_->Keys("Enter");
  EXPECT_EQ(WaitForPicture(Headless(help + "<Alt+Space>exit<Enter>")).differing, 0);

  // A smaller terminal gets the picture again at its size; one too small a request.
  session_->Resize(100, 30);
  columns_ = 100, rows_ = 30;
  const scenario::Picture board = Headless(help + "<Alt+Space>exit<Enter>");
  EXPECT_EQ(WaitForPicture(board).differing, 0);
  session_->Resize(60, 20);
  EXPECT_TRUE(tmuxtest::WaitFor(
      [&] {
        return session_->CaptureText().find("Please enlarge the terminal to at least 80x24") == 0;
      },
      20))
      << session_->CaptureText();
  session_->Resize(160, 50);
  columns_ = 160, rows_ = 50;
  EXPECT_EQ(WaitForPicture(board).differing, 0);
  // A dropped link: the game ends, the terminal is restored as far as it is still there.
  ASSERT_EQ(kill(session_->GamePid(), SIGHUP), 0);
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 128 + SIGHUP);
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, SigtermRestoresTheTerminal) {
  Start();
  const scenario::Picture board = Headless("<wait 6>");
  ASSERT_EQ(WaitForPicture(board).differing, 0);
  ASSERT_GT(session_->GamePid(), 0);

  // Stopped from outside and going on: the board is back. (Under tmux the game's process
  // group has no shell to stop it for, so the stop itself is not seen here.)
  ASSERT_EQ(kill(session_->GamePid(), SIGTSTP), 0);
  ASSERT_EQ(kill(session_->GamePid(), SIGCONT), 0);
  EXPECT_EQ(WaitForPicture(board).differing, 0);

  ASSERT_EQ(kill(session_->GamePid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 128 + SIGTERM);
  ExpectTerminalRestored();
}

}  // namespace

namespace {

TEST_F(TerminalTest, MouseClicksArriveWhereThePictureShowsThem) {
  Start();
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("n");
  // The Quit button of the legend at board (530, 300): the cell that shows it, as SGR reports
  // of a press and a release (1-based column and row).
  const pentoro::TerminalLayout layout(pentoro::TerminalSize{160, 50, 0, 0});
  const int column = layout.Left() + 530 * layout.Width() / 640;
  const int row = layout.Top() + 300 * layout.Height() / 350;
  int x = 0, y = 0;
  layout.CellToMode(column, row, 640, 350, x, y);
  EXPECT_NEAR(x, 530, 5);
  EXPECT_NEAR(y, 300, 7);
  const auto click = [&] { session_->Click(column, row); };
  click();
  EXPECT_EQ(WaitForPicture(Headless("<wait 6>1Ann<Enter>n<click 530 300>")).differing, 0)
      << "the quit question";
  click();  // a second click confirms
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 0);
  ExpectTerminalRestored();
}

// A click made while the mouse is off (a single player typed) is not taken once F5 turns the
// mouse on again: the recording, which has the clicks the game took, has none.
TEST_F(TerminalTest, AClickWhileTheMouseIsOffIsNotTakenLater) {
  Start("--record game.txt");
  WaitForPicture(Headless("<wait 1>"));
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("nR");
  Click(330, 257);  // the third die
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  session_->Keys("F5");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  session_->Type("q");
  TypeEach("y");
  ASSERT_TRUE(WaitForExit());
  const std::string recording = tmuxtest::ReadText(dir_ / "game.txt");
  EXPECT_NE(recording.find("<F5>"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("<click"), std::string::npos) << recording;
}

TEST(TerminalFlags, StandardInputOrOutputNotATerminal) {
  const std::string binary = tmuxtest::Quote(PENTORO_BINARY);
  for (const char* redirect : {"< /dev/null", "> /dev/null", "< /dev/null > /dev/null"}) {
    const auto [status, out] =
        tmuxtest::Run(binary + " --terminal " + std::string(redirect) + " 2>&1");
    (void)out;
    EXPECT_EQ(status, 2) << redirect;
  }
  const auto [status, out] = tmuxtest::Run(binary + " --terminal < /dev/null 2>&1 | cat");
  EXPECT_EQ(out, "pentoro: --terminal needs a terminal on standard input and output\n");
  EXPECT_EQ(tmuxtest::Run(binary + " --terminal=ascii 2>&1").first, 2);
  EXPECT_EQ(tmuxtest::Run(binary + " --terminal --headless 2>&1").first, 2);
}

}  // namespace

namespace {

// Signals the game has no use for, whose default action ends it, end it at once: with the
// terminal restored first and by that signal, so the shell sees what ended it.
class TerminalSignalTest : public TerminalTest, public testing::WithParamInterface<int> {};

TEST_P(TerminalSignalTest, RestoresTheTerminalAndEndsTheGameByTheSignal) {
  const int sig = GetParam();
  Start();
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>")).differing, 0);
  ASSERT_EQ(kill(session_->GamePid(), sig), 0);
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 128 + sig);
  ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(EverySignalThatEndsTheGame, TerminalSignalTest,
                         testing::Values(SIGUSR1, SIGXCPU, SIGALRM, SIGRTMIN + 2));

TEST_F(TerminalTest, ACrashSignalRestoresTheTerminalAndStillEndsTheGame) {
  Start();
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>")).differing, 0);
  ASSERT_EQ(kill(session_->GamePid(), SIGSEGV), 0);
  ASSERT_TRUE(WaitForExit());
  // Killed by the signal (a sanitizer build reports it and exits with an error instead).
  EXPECT_NE(session_->Status(), 0);
  ExpectTerminalRestored();
}

}  // namespace

namespace {

// F12 switches the advisor's hints: they stand in the terminal's title, the picture stays the
// game's, and the game never sees the key.
TEST_F(TerminalTest, F12PutsTheAdvisorsHintInTheTitleAndNotInThePicture) {
  Start();
  ASSERT_EQ(WaitForPicture(Headless("<wait 1>")).differing, 0);
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("n");
  const scenario::Picture turn = Headless("<wait 6>1Ann<Enter>n");
  ASSERT_EQ(WaitForPicture(turn).differing, 0);
  const auto title = [&] {
    std::string t = session_->Tmux("display-message -p '#{pane_title}'");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  };
  session_->Keys("F12");
  EXPECT_TRUE(tmuxtest::WaitFor([&] { return title().starts_with("PC-Pentoro: "); }, 20))
      << title();
  // The table comes in while the game waits for a key: its hint shows without one.
  EXPECT_TRUE(tmuxtest::WaitFor([&] { return title().find("solving") == std::string::npos; }, 20))
      << title();
  EXPECT_EQ(WaitForPicture(turn).differing, 0) << "F12 changes nothing on the screen";
  // After the first roll the hint is the best keep or box, with its expected final score.
  TypeEach("R");
  EXPECT_TRUE(tmuxtest::WaitFor(
      [&] {
        const std::string t = title();
        return t.find("PC-Pentoro: ") == 0 && t.find('.') != std::string::npos &&
               t.find("hints on") == std::string::npos;
      },
      30))
      << title();
  session_->Keys("F12");
  EXPECT_TRUE(tmuxtest::WaitFor([&] { return title() == "PC-Pentoro"; }, 20)) << title();
  // The quit question once Escape is told from the start of a key's sequence (the pane has
  // changed and then stayed the same for a moment), then y.
  const std::string before = session_->CaptureText();
  session_->Keys("Escape");
  tmuxtest::WaitFor([&] { return session_->CaptureText() != before; }, 10);
  Settle();
  session_->Type("y");
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 0);
}

// The shape of a device attributes' answer with 17 parameters, typed through tmux, once ended
// the game in libtermkey (status 139): it is dropped, and the game plays on and quits as asked.
TEST_F(TerminalTest, AnAttributesAnswerOfSeventeenParametersIsDroppedAndTheGamePlaysOn) {
  Start();
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>")).differing, 0);
  session_->Type("\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1c");
  session_->Type("\x1b[?62;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4c");
  Settle();
  ASSERT_FALSE(session_->Exited()) << session_->Status();
  TypeEach("1Ann");
  session_->Keys("Enter");
  TypeEach("n");
  session_->Keys("Escape");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6>1Ann<Enter>n<Esc>")).differing, 0);
  session_->Type("y");
  ASSERT_TRUE(WaitForExit());
  EXPECT_EQ(session_->Status(), 0);
  ExpectTerminalRestored();
}

TEST_F(TerminalTest, WhatTheGameSaysOnStandardErrorComesAfterThePicture) {
  fs::create_directory(dir_ / "pentoro.cnf");  // the high-score file cannot be read
  Start("", 160, 50, false);
  // The picture is whole: nothing written over it.
  const Match seen = WaitForPicture(Headless("<wait 6>"));
  EXPECT_EQ(seen.differing, 0);
  ASSERT_EQ(kill(session_->GamePid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForExit());
  EXPECT_NE(session_->CaptureText().find("pentoro: pentoro.cnf: cannot open: Is a directory"),
            std::string::npos)
      << session_->CaptureText();
  ExpectTerminalRestored();
}

}  // namespace
