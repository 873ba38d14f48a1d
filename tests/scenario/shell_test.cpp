// The shell: Alt+Space or a click on the top edge runs the command interpreter in text mode,
// typed keys reach it, and the board comes back as each display mode keeps it; a failed start,
// the screens during which nothing happens, and the game going on afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Picture;
using scenario::ReadFile;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

const std::string kOnePlayer = "1Ann<Enter>n";
const std::string kEchoHi = "echo<Space>hi<Enter>";
const std::string kExit = "exit<Enter>";

// Names the command interpreter for the runs of one test.
class Interpreter {
 public:
  explicit Interpreter(const char* comspec) {
    if (const char* old = std::getenv("COMSPEC")) old_ = old;
    setenv("COMSPEC", comspec, 1);
  }
  ~Interpreter() {
    if (old_)
      setenv("COMSPEC", old_->c_str(), 1);
    else
      unsetenv("COMSPEC");
  }

 private:
  std::optional<std::string> old_;
};

Result Dump(const std::string& text) {
  Result r;
  r.text = text;
  return r;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool HasRow(const Result& dump, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (TrimRight(dump.Row(row)) == text) return true;
  return false;
}

// Pixels of two pictures that differ, outside the box (x1,y1)-(x2,y2) when one is given.
int Differences(const Picture& a, const Picture& b, int x1 = 1, int y1 = 1, int x2 = 0,
                int y2 = 0) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!(x >= x1 && x <= x2 && y >= y1 && y <= y2) && a.At(x, y) != b.At(x, y)) ++count;
  return count;
}

constexpr std::uint32_t kDarkGrey = 0x555555, kBlue = 0x0000AA, kRed = 0xAA0000, kCyan = 0x55FFFF;

TEST(Shell, OpensUnderEveryStateOfCapsLockAndNumLock) {
  const Interpreter shell("/bin/sh");
  for (const char* locks : {"", "<CapsLock>", "<NumLock>", "<CapsLock><NumLock>"}) {
    const Result run = RunPentoro(std::string(locks) + "<Alt+Space>");
    EXPECT_EQ(run.status, 0) << locks << run.stderr_text;
    EXPECT_EQ(run.Events("shell"), std::vector<std::string>{"shell /bin/sh"}) << locks;
    EXPECT_EQ(TrimRight(run.Row(1)), "Type EXIT to return") << locks;
  }
}

TEST(Shell, TypedKeysReachTheInterpreterAndTheDumpShowsItsScreen) {
  const Interpreter shell("/bin/sh");
  // The run ends idle inside the shell: the text dump at exit is its screen.
  const Result run = RunPentoro("<Alt+Space>" + kEchoHi);
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(TrimRight(run.Row(1)), "Type EXIT to return");
  EXPECT_NE(run.Row(2).find("echo hi"), std::string::npos) << run.text;
  EXPECT_TRUE(HasRow(run, "hi")) << run.text;
  const std::vector<std::string> modes = run.Events("mode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), "mode 0 0 0");
  // Text mode's 640x350 picture, the cursor after the prompt below "hi": the adapter's
  // underline (scan lines 11 and 12 of the cell) in the blank's grey, in its visible half.
  const Picture p = ReadPng(run.File("out.png"));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 350);
  int prompt_row = 0;
  for (int row = 1; row < 25; ++row)
    if (TrimRight(run.Row(row)) == "hi") prompt_row = row + 1;
  ASSERT_GT(prompt_row, 0);
  EXPECT_EQ(run.At(prompt_row, 2, 2), "  ") << "a prompt of one character and a blank";
  for (int line = 0; line < 14; ++line)
    EXPECT_EQ(p.At(2 * 8 + 3, (prompt_row - 1) * 14 + line),
              line == 11 || line == 12 ? 0xAAAAAAu : 0x000000u)
        << "the cursor, scan line " << line;
  EXPECT_EQ(p.At(3 * 8 + 3, (prompt_row - 1) * 14 + 11), 0x000000u);
}

TEST(Shell, TheBoardComesBackAndTheGameGoesOnInBothModes) {
  const Interpreter shell("/bin/sh");
  for (const char* adapter : {"ega", "cga"}) {
    const Result run = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R2<shot before.png><Alt+Space>" +
                                      kEchoHi + "<text shell.txt>" + kExit + "<shot after.png>R",
                                  {"--adapter", adapter});
    ASSERT_EQ(run.status, 0) << adapter << run.stderr_text;
    const Result in_shell = Dump(ReadFile(run.File("shell.txt")));
    EXPECT_EQ(TrimRight(in_shell.Row(1)), "Type EXIT to return") << adapter;
    EXPECT_TRUE(HasRow(in_shell, "hi")) << adapter << in_shell.text;
    // No message and no remark stood on the board: colour mode's redraw gives it back as it
    // was, with the marked die still set aside, as the two-colour copy does.
    EXPECT_EQ(Differences(ReadPng(run.File("before.png")), ReadPng(run.File("after.png"))), 0)
        << adapter;
    EXPECT_EQ(run.state["RollCount"], 2) << adapter << ": the next key rolled";
    EXPECT_EQ(run.state["DiscardMark"][2], 0) << adapter;
  }
}

TEST(Shell, ColourModeRedrawsWithoutTheMessageTwoColourModeKeepsIt) {
  const Interpreter shell("/bin/sh");
  const std::string keys =
      kOnePlayer + "<dice 1 2 3 4 5>Rx<shot before.png><Alt+Space>" + kExit + "<shot after.png>";
  const Result ega = RunPentoro(keys);
  const Picture before = ReadPng(ega.File("before.png")), after = ReadPng(ega.File("after.png"));
  ASSERT_EQ(before.At(280, 22), kRed) << "the warning stood in the message field";
  EXPECT_EQ(after.At(280, 22), kDarkGrey);
  EXPECT_EQ(after.At(280, 14), kBlue) << "the title panel's lower edge";
  EXPECT_EQ(Differences(before, after, 220, 13, 340, 29), 0) << "the rest as it was";
  EXPECT_EQ(ega.At(2, 29, 14), "              ");

  const Result cga = RunPentoro(keys, {"--adapter", "cga"});
  EXPECT_EQ(Differences(ReadPng(cga.File("before.png")), ReadPng(cga.File("after.png"))), 0);
  EXPECT_EQ(cga.At(2, 29, 14), " Bad key code ");
}

TEST(Shell, AFailedStartShowsTheMessageAndAnyKeyReturns) {
  const Interpreter shell("/nonexistent/command.com");
  // Any key: a function key too, which runs no help while the message stands.
  for (const char* key : {"x", "<F1>", "<Alt+Space>"}) {
    const Result run = RunPentoro(kOnePlayer + "<dice 1 2 3 4 5>R<shot before.png><Alt+Space>" +
                                  "<text failed.txt>" + key + "<shot after.png>");
    ASSERT_EQ(run.status, 0) << key << run.stderr_text;
    const Result failed = Dump(ReadFile(run.File("failed.txt")));
    EXPECT_EQ(TrimRight(failed.Row(1)), "Cannot load command.com, hit any key....") << key;
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(TrimRight(failed.Row(row)), "") << key;
    EXPECT_TRUE(run.Events("shell").empty()) << key;
    EXPECT_EQ(Differences(ReadPng(run.File("before.png")), ReadPng(run.File("after.png"))), 0)
        << key << ": the board is back and the key did not reach the game";
    EXPECT_EQ(run.Events("mode").back(), "mode 9 0 0") << key << ": no help, no second shell";
    EXPECT_EQ(run.state["RollCount"], 1) << key;
  }
}

TEST(Shell, AnUndoAfterTheShellFreesTheBoxTheScoreWentTo) {
  // The failure's key (here "1", the Aces code) must not replace the score code the undo uses.
  for (const char* comspec : {"/nonexistent/command.com", "/bin/sh"}) {
    const Interpreter shell(comspec);
    const std::string back = std::string(comspec) == "/bin/sh" ? kExit : "1";
    const Result run = RunPentoro(kOnePlayer + "<dice 2 2 2 5 6>RST<Alt+Space>" + back + "U");
    ASSERT_EQ(run.status, 0) << comspec << run.stderr_text;
    EXPECT_EQ(run.state["CodeKey"], "T") << comspec;
    EXPECT_EQ(run.state["TurnCard"][card::ThreeOfAKind], "     ")
        << comspec << ": Three of a kind freed";
    EXPECT_EQ(run.state["TurnCard"][card::Aces], "     ") << comspec;
    EXPECT_EQ(run.state["WaitingNext"], 0) << comspec;
  }
}

TEST(Shell, NothingHappensDuringTheHelpOrTheEndOfGameScreens) {
  const Interpreter shell("/bin/sh");
  struct Case {
    const char* keys;
    const char* what;
  };
  const Case cases[] = {
      {"<F1><Alt+Space>", "help page 1"},
      {"1PC<Enter><wait 200><Alt+Space>", "the high-score lists after the computer's game"},
  };
  for (const Case& c : cases) {
    const Result run = RunPentoro(std::string(c.keys) + "<text screen.txt>");
    ASSERT_EQ(run.status, 0) << c.what << run.stderr_text;
    EXPECT_TRUE(run.Events("shell").empty()) << c.what;
    for (const std::string& mode : run.Events("mode")) EXPECT_NE(mode, "mode 0 0 0") << c.what;
    EXPECT_EQ(ReadFile(run.File("screen.txt")), run.text) << c.what << ": the screen stayed";
  }
}

TEST(Shell, AClickOnTheTopEdgeOpensIt) {
  const Interpreter shell("/bin/sh");
  for (const char* adapter : {"ega", "cga"}) {
    const Result run =
        RunPentoro(kOnePlayer + "<click 320 3><text shell.txt>" + kExit, {"--adapter", adapter});
    EXPECT_EQ(run.Events("shell"), std::vector<std::string>{"shell /bin/sh"}) << adapter;
    EXPECT_EQ(TrimRight(Dump(ReadFile(run.File("shell.txt"))).Row(1)), "Type EXIT to return")
        << adapter;
    EXPECT_EQ(run.At(1, 28, 16), "   PC-Pentoro   ") << adapter << ": the board is back";
  }
}

TEST(Shell, DuringTheComputersTurnTheTurnGoesOnAfterwards) {
  const Interpreter shell("/bin/sh");
  // Four seconds in (with these dice), the computer's remark stands in its box; (222, 83) is
  // inside the box and outside the remark's text cells.
  const Result run =
      RunPentoro("1PC<Enter><wait 4><shot before.png><Alt+Space>" + kExit + "<shot after.png>",
                 {"--seed", "1"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.Events("shell").size(), 1u);
  ASSERT_EQ(ReadPng(run.File("before.png")).At(222, 83), kCyan);
  EXPECT_EQ(ReadPng(run.File("after.png")).At(222, 83), kDarkGrey)
      << "the remark box is empty after the redraw";
  // The computer's game played on to its end: all thirteen boxes written.
  for (int row = 1; row <= 13; ++row)
    EXPECT_NE(run.state["ScoreCard"][1][row], "     ") << "row " << row;
  EXPECT_EQ(run.state["RoundNumber"], 13);
}

}  // namespace
