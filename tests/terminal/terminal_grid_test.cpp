// Symbol mode draws the adapter's text grid as terminal cells: at every usual terminal size
// the pane holds every character the headless text dump reads, where the grid puts it, and a
// click on a cell arrives at that cell's centre.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/TerminalGrid.h"
#include "platform/terminal/TerminalLayout.h"
#include "support/ScratchDir.h"
#include "support/Tmux.h"
#include "support/Utf8.h"

namespace {

namespace fs = std::filesystem;
using pentoro::TerminalGrid;
using pentoro::TerminalLayout;
using pentoro::TerminalSize;

// Lines of UTF-8 text split into characters.
std::vector<std::vector<std::string>> Characters(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(testing_support::Utf8Cells(line));
  return lines;
}

struct GridSize {
  int columns;
  int rows;
  const char* term = nullptr;  // the game's TERM; else tmux's own
};

// The cells of the pane between columns [c0, c1] and rows [r0, r1], characters and colours (a
// blank's foreground, which does not show, left out).
std::string Cells(const tmuxtest::Screen& pane, int c0, int c1, int r0, int r1) {
  std::string cells;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const auto row = static_cast<std::size_t>(r), column = static_cast<std::size_t>(c);
      if (row < pane.size() && column < pane[row].size()) {
        const tmuxtest::Cell& cell = pane[row][column];
        cells += cell.text + "/" + (cell.text == " " ? "" : std::to_string(cell.fg)) + "/" +
                 std::to_string(cell.bg) + " ";
      }
    }
  return cells;
}

// The quadrant blocks, U+2596..U+259F (E2 96 96 .. E2 96 9F in UTF-8), in `text`.
int Quadrants(const std::string& text) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text.compare(i, 2, "\xE2\x96") == 0 && static_cast<unsigned char>(text[i + 2]) >= 0x96 &&
        static_cast<unsigned char>(text[i + 2]) <= 0x9F)
      ++n;
  return n;
}

class TerminalGridTest : public testing::TestWithParam<GridSize> {
 protected:
  void SetUp() override {
    if (tmuxtest::Run("command -v tmux").first != 0) GTEST_SKIP() << "tmux is not installed";
    layout_ = TerminalLayout::TextGrid(TerminalSize{GetParam().columns, GetParam().rows, 0, 0},
                                       TerminalGrid::kColumns, TerminalGrid::kRows);
    // Detected, not forced: inside tmux without COLORTERM the game takes symbols.
    session_ = std::make_unique<tmuxtest::Session>(
        dir_,
        Wrap("env -u COLORTERM LANG=C.UTF-8 LC_ALL= SHELL=/bin/sh COMSPEC= " +
             (GetParam().term ? "TERM=" + std::string(GetParam().term) + " " : "") +
             "XDG_CACHE_HOME=" + tmuxtest::Quote(PENTORO_ADVISOR_CACHE) + " " +
             tmuxtest::Quote(PENTORO_BINARY) +
             " --terminal --seed 1 --date 07-04-1992 --record rec.txt 2> stderr.txt"),
        GetParam().columns, GetParam().rows);
    ASSERT_TRUE(session_->Started());
  }
  // The command the pane runs for the game's command (in single quotes there: none in it).
  virtual std::string Wrap(const std::string& game) { return game; }
  bool Term(const char* name) const {
    return GetParam().term && std::string(GetParam().term) == name;
  }
  void TearDown() override { session_.reset(); }

  std::string HeadlessText(const std::string& keys) {
    const fs::path text = dir_ / "headless.txt";
    const std::string command =
        "mkdir -p " + tmuxtest::Quote(dir_.string()) + "/headless && cd " +
        tmuxtest::Quote(dir_.string()) + "/headless && " + tmuxtest::Quote(PENTORO_BINARY) +
        " --headless --seed 1 --date 07-04-1992 --keys " + tmuxtest::Quote(keys) + " --dump-text " +
        tmuxtest::Quote(text.string());
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
    return tmuxtest::ReadText(text);
  }

  // The first character of the dump's rows 1..24 (25 where the terminal has them) that the
  // pane does not show in the grid's cell for it; empty when all are there.
  std::string Missing(const std::string& dump) const {
    const auto pane = Characters(session_->CaptureText());
    const auto text = Characters(dump);
    for (int row = 0; row < layout_.Height() && row < static_cast<int>(text.size()); ++row) {
      const auto& line = text[static_cast<std::size_t>(row)];
      for (int column = 0; column < static_cast<int>(line.size()); ++column) {
        const std::string& c = line[static_cast<std::size_t>(column)];
        if (c == " ") continue;
        const auto r = static_cast<std::size_t>(layout_.Top() + row);
        const auto k = static_cast<std::size_t>(layout_.Left() + column);
        const std::string shown = r < pane.size() && k < pane[r].size() ? pane[r][k] : " ";
        if (shown != c)
          return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                 ": '" + c + "' shown as '" + shown + "'";
      }
    }
    return "";
  }

  // Waits until the pane shows every character of `keys`' dump; what was missing last.
  std::string WaitForText(const std::string& keys) {
    const std::string dump = HeadlessText(keys);
    EXPECT_NE(dump.find_first_not_of(" \n"), std::string::npos) << keys << ": text to look for";
    std::string missing;
    tmuxtest::WaitFor([&] { return (missing = Missing(dump)).empty(); }, 30);
    if (!missing.empty() && std::getenv("PENTORO_TEST_VERBOSE"))
      missing += "\n" + session_->CaptureText();
    return missing;
  }

  // A press and release of the left button on the terminal cell (0-based).
  void Click(int column, int row) const { session_->Click(column, row); }

  bool Linux() const { return Term("linux"); }

  // The game's state (or with `text`, its text dump) once the recording so far is replayed
  // headless, in a folder of its own.
  std::string Replayed(bool text = false) {
    const std::string command = "rm -rf " + tmuxtest::Quote(dir_.string()) + "/replay && mkdir " +
                                tmuxtest::Quote(dir_.string()) + "/replay && cd " +
                                tmuxtest::Quote(dir_.string()) + "/replay && " +
                                tmuxtest::Quote(PENTORO_BINARY) +
                                " --headless --replay --date 07-04-1992 --script ../rec.txt " +
                                (text ? "--dump-text replay.txt" : "--dump-state replay.txt");
    EXPECT_EQ(tmuxtest::Run(command).first, 0) << command;
    return tmuxtest::ReadText(dir_ / "replay" / "replay.txt");
  }

  // Waits until the pane has stayed the same for a moment (given up after a while).
  void Settle() const { session_->Settle(); }

  // Die `i`'s face (1..5, at board x 100 i .. 100 i + 60, y 237 .. 277) in the pane's cells.
  std::string Die(int i) const {
    return Cells(session_->Capture(), layout_.Left() + 100 * i / 8,
                 layout_.Left() + (100 * i + 59) / 8, layout_.Top() + 237 / 14,
                 layout_.Top() + 276 / 14);
  }

  testing_support::ScratchDir scratch_{"pentoro-grid"};
  const fs::path dir_ = scratch_.Path();
  std::unique_ptr<tmuxtest::Session> session_;
  TerminalLayout layout_{TerminalSize{}};
};

TEST_P(TerminalGridTest, EveryTextOfTheBoardHelpAndQuitQuestionIsInThePane) {
  EXPECT_EQ(WaitForText("<wait 6>"), "") << "the board at start-up";
  session_->Keys("F1");
  EXPECT_EQ(WaitForText("<wait 6><F1>"), "") << "the first help page";
  session_->Keys("Escape");
  EXPECT_EQ(WaitForText("<wait 6><F1><Esc>"), "") << "the second help page";
  session_->Keys("Tab");
  EXPECT_EQ(WaitForText("<wait 6><F1><Esc><Tab>"), "") << "the third help page";
  session_->Keys("Left");
  const std::string board = "<wait 6><F1><Esc><Tab><Left>";
  EXPECT_EQ(WaitForText(board), "") << "the board again";
  session_->Type("1Ann");
  EXPECT_EQ(WaitForText(board + "1Ann"), "");
  session_->Keys("Enter");
  session_->Type("n");
  const std::string turn = board + "1Ann<Enter>n";
  EXPECT_EQ(WaitForText(turn), "") << "the first turn";
  // The Linux console's font has no quadrant blocks: the board is drawn without them.
  if (Linux()) {
    EXPECT_EQ(Quadrants(session_->CaptureText()), 0) << session_->CaptureText();
  }
  // A VT100 has no colours: the board in the terminal's own two, some of it reversed.
  if (Term("vt100")) {
    int coloured = 0;
    for (const auto& line : session_->Capture())
      for (const tmuxtest::Cell& cell : line) coloured += cell.fg != -1 || cell.bg != -1;
    EXPECT_EQ(coloured, 0);
    EXPECT_NE(session_->Tmux("capture-pane -p -e").find("\x1b[7m"), std::string::npos);
  }

  // The Quit button through the grid: its cell's centre is the mode pixel the headless game
  // is clicked at.
  const int column = layout_.Left() + 530 / 8, row = layout_.Top() + 300 / 14;
  int x = 0, y = 0;
  layout_.CellToMode(column, row, 640, 350, x, y);
  EXPECT_EQ(x, 530 / 8 * 8 + 4);
  EXPECT_EQ(y, 300 / 14 * 14 + 7);
  Click(column, row);
  EXPECT_EQ(WaitForText(turn + "<click " + std::to_string(x) + " " + std::to_string(y) + ">"), "")
      << "the quit question";
  Click(column, row);
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return session_->Exited(); }, 30));
  EXPECT_EQ(session_->Status(), 0);
  EXPECT_EQ(tmuxtest::ReadText(session_->File("after.txt")),
            tmuxtest::ReadText(session_->File("before.txt")));
  EXPECT_EQ(session_->Tmux("display-message -p '#{alternate_on} #{cursor_flag}'"), "0 1\n");
}

// The dice as cells: a face comes out as the same cells wherever it lands at the same place
// within a cell (the dice stand 100 pixels apart, 12.5 cells), two faces differ, and a click
// on a die's cell marks that die and changes it alone.
TEST_P(TerminalGridTest, DiceAreTheirFacesAndAClickOnADieMarksIt) {
  EXPECT_EQ(WaitForText("<wait 6>"), "");
  session_->Type("1Ann");
  session_->Keys("Enter");
  session_->Type("n");
  EXPECT_EQ(WaitForText("<wait 6>1Ann<Enter>n"), "");
  std::map<std::pair<int, int>, std::string> seen;  // (die parity, face): cells
  const auto check_dice = [&](const std::string& state, const char* when) {
    const auto faces = state.find("\"DieValue\":[");
    ASSERT_NE(faces, std::string::npos) << state.substr(0, 200);
    std::istringstream in(state.substr(faces + 12));
    std::vector<int> face(7);
    char comma = 0;
    for (int i = 0; i < 7; ++i) in >> face[static_cast<std::size_t>(i)] >> comma;
    for (int i = 1; i <= 5; ++i) {
      const int f = face[static_cast<std::size_t>(i)];
      ASSERT_TRUE(f >= 1 && f <= 6) << when;
      const std::string cells = Die(i);
      auto [at, added] = seen.emplace(std::make_pair(i % 2, f), cells);
      EXPECT_EQ(at->second, cells) << when << ": die " << i << " face " << f;
      for (const auto& [key, other] : seen)
        if (key.first == i % 2 && key.second != f) {
          EXPECT_NE(other, cells) << when << ": faces " << f << " and " << key.second;
        }
    }
  };
  // Rolled by a click on Roll (50, 300): a key typed in a turn would switch the mouse off.
  const auto roll = [&] { Click(layout_.Left() + 50 / 8, layout_.Top() + 300 / 14); };
  // Each die is drawn from blank to its face once: the roll is shown when all five changed.
  std::vector<std::string> blank;
  for (int i = 1; i <= 5; ++i) blank.push_back(Die(i));
  roll();
  ASSERT_TRUE(tmuxtest::WaitFor(
      [&] {
        for (int i = 1; i <= 5; ++i)
          if (Die(i) == blank[static_cast<std::size_t>(i - 1)]) return false;
        return true;
      },
      20));
  Settle();
  check_dice(Replayed(), "the first roll");

  // Die 3's middle, (330, 257): its cell, clicked.
  std::vector<std::string> before;
  for (int i = 1; i <= 5; ++i) before.push_back(Die(i));
  Click(layout_.Left() + 330 / 8, layout_.Top() + 257 / 14);
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return Die(3) != before[2]; }, 20)) << "die 3 drawn marked";
  Settle();
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(Die(i), before[static_cast<std::size_t>(i - 1)]) << i;
  const std::string marked = Replayed();
  EXPECT_NE(marked.find("\"DiscardMark\":[1,0,0,1,0,0,0]"), std::string::npos)
      << marked.substr(marked.find("DiscardMark"), 40);
  // Thrown again: the other dice stay, die 3 shows its new face.
  const std::string marked_die = Die(3);
  roll();
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return Die(3) != marked_die; }, 20));
  const auto rolls = [&] {
    const std::string rec = tmuxtest::ReadText(dir_ / "rec.txt");
    int n = 0;
    for (std::size_t at = rec.find("<dice"); at != std::string::npos;
         at = rec.find("<dice", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return rolls() >= 2; }, 20));
  Settle();
  check_dice(Replayed(), "the second roll");
  if (Linux()) {
    EXPECT_EQ(Quadrants(session_->CaptureText()), 0) << session_->CaptureText();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalGridTest,
                         testing::Values(GridSize{80, 24}, GridSize{80, 25}, GridSize{120, 40},
                                         GridSize{160, 50}, GridSize{80, 25, "linux"},
                                         GridSize{80, 24, "vt100"}),
                         [](const testing::TestParamInfo<GridSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows) +
                                  (info.param.term ? std::string("_") + info.param.term : "");
                         });

}  // namespace

namespace {

// F12's hint: on a line of its own below the grid where the terminal has a row free there,
// else in the title; cleared when hints go off, the grid's text untouched either way.
class TerminalHintTest : public TerminalGridTest {};

TEST_P(TerminalHintTest, TheHintStandsBelowTheGridOrInTheTitle) {
  const std::string turn = "<wait 6>1Ann<Enter>n";
  EXPECT_EQ(WaitForText("<wait 6>"), "");
  session_->Type("1Ann");
  session_->Keys("Enter");
  session_->Type("n");
  EXPECT_EQ(WaitForText(turn), "");
  const auto title = [&] {
    std::string t = session_->Tmux("display-message -p '#{pane_title}'");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  };
  const int below = layout_.Top() + layout_.Height();
  const bool line = below < GetParam().rows;
  const auto hint_line = [&] {
    std::istringstream in(session_->CaptureText());
    std::string text;
    for (int r = 0; r <= below && std::getline(in, text); ++r) {
    }
    return text;
  };
  session_->Keys("F12");
  if (line) {
    EXPECT_TRUE(tmuxtest::WaitFor(
        [&] {
          const std::string t = hint_line();
          return t.find_first_not_of(' ') == static_cast<std::size_t>(layout_.Left()) &&
                 t.find("solving") == std::string::npos;
        },
        20))
        << hint_line();
    EXPECT_EQ(title(), "PC-Pentoro");
  } else {
    EXPECT_TRUE(tmuxtest::WaitFor(
        [&] {
          const std::string t = title();
          return t.starts_with("PC-Pentoro: ") && t.find("solving") == std::string::npos;
        },
        20))
        << title();
  }
  EXPECT_EQ(Missing(HeadlessText(turn)), "") << "the hint is outside the grid";
  session_->Keys("F12");
  EXPECT_TRUE(tmuxtest::WaitFor([&] { return title() == "PC-Pentoro"; }, 20)) << title();
  if (line) {
    EXPECT_TRUE(tmuxtest::WaitFor(
        [&] { return hint_line().find_first_not_of(' ') == std::string::npos; }, 20))
        << hint_line();
  }
  EXPECT_EQ(Missing(HeadlessText(turn)), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalHintTest,
                         testing::Values(GridSize{80, 24}, GridSize{100, 30}),
                         [](const testing::TestParamInfo<GridSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace

namespace {

// GNU screen with its defaults (inside tmux, which shows what screen shows): the board's text,
// the quit question, and a clean end.
class TerminalGnuScreenTest : public TerminalGridTest {
 protected:
  void SetUp() override {
    if (tmuxtest::Run("command -v screen").first != 0) GTEST_SKIP() << "screen is not installed";
    TerminalGridTest::SetUp();
  }
  std::string Wrap(const std::string& game) override {
    // Its sockets in the test's directory; no start-up message waiting for a key.
    fs::create_directory(dir_ / "screens");
    fs::permissions(dir_ / "screens", fs::perms::owner_all);
    // Ended with its pane rather than detached, should the test stop early.
    std::ofstream(dir_ / "screenrc") << "startup_message off\nautodetach off\n";
    std::ofstream(dir_ / "game.sh") << game << "\necho $? > game-status.txt\n";
    return "env -u TMUX -u STY SCREENDIR=screens screen -c screenrc -S pentoro-test sh game.sh";
  }
  void TearDown() override {
    tmuxtest::Run("cd " + tmuxtest::Quote(dir_.string()) +
                  " && SCREENDIR=screens screen -S pentoro-test -X quit");
    TerminalGridTest::TearDown();
  }
};

TEST_P(TerminalGnuScreenTest, ShowsTheBoardsTextAndQuitsCleanly) {
  EXPECT_EQ(WaitForText("<wait 6>"), "") << "the board at start-up";
  session_->Type("1Ann");
  session_->Keys("Enter");
  session_->Type("n");
  const std::string turn = "<wait 6>1Ann<Enter>n";
  EXPECT_EQ(WaitForText(turn), "");
  session_->Keys("Escape");
  EXPECT_EQ(WaitForText(turn + "<Esc>"), "") << "the quit question";
  session_->Type("y");
  // The game ends, then screen with it.
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return session_->Exited(); }, 30)) << session_->CaptureText();
  EXPECT_EQ(tmuxtest::ReadText(dir_ / "game-status.txt"), "0\n");
  // Standard error: the recording's note alone.
  const std::string said = tmuxtest::ReadText(dir_ / "stderr.txt");
  EXPECT_TRUE(said.starts_with("pentoro: recording to rec.txt") &&
              said.find('\n') == said.size() - 1)
      << said;
  EXPECT_EQ(tmuxtest::ReadText(session_->File("after.txt")),
            tmuxtest::ReadText(session_->File("before.txt")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalGnuScreenTest,
                         testing::Values(GridSize{80, 24}, GridSize{120, 40}),
                         [](const testing::TestParamInfo<GridSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace

namespace {

// A whole game to the high-score list: the computer alone, at its fastest, with dice from the
// terminal's clock; the recording replayed headless gives the text the pane must hold.
class TerminalGridLongTest : public TerminalGridTest {};

TEST_P(TerminalGridLongTest, TheHighScoreListAfterAGameIsInThePane) {
  EXPECT_EQ(WaitForText("<wait 6>"), "");
  session_->Type("1PC");
  session_->Keys("Enter");
  // (Headless, the computer's game would run to its end at once: no text to wait for.)
  ASSERT_TRUE(tmuxtest::WaitFor(
      [&] { return session_->CaptureText().find("Player  PC") != std::string::npos; }, 30))
      << session_->CaptureText();
  // Slow, slower, slowest, fastest.
  for (int i = 0; i < 4; ++i) session_->Keys("F3");
  ASSERT_TRUE(tmuxtest::WaitFor(
      [&] { return session_->CaptureText().find("Play again (Y or N)?") != std::string::npos; },
      180))
      << session_->CaptureText();
  Settle();
  const std::string list = Replayed(true);
  ASSERT_NE(list.find("HIGH SCORE LIST"), std::string::npos) << list;
  std::string missing;
  tmuxtest::WaitFor([&] { return (missing = Missing(list)).empty(); }, 30);
  EXPECT_EQ(missing, "") << session_->CaptureText();
  session_->Type("n");
  ASSERT_TRUE(tmuxtest::WaitFor([&] { return session_->Exited(); }, 30));
  EXPECT_EQ(session_->Status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalGridLongTest,
                         testing::Values(GridSize{80, 24}, GridSize{80, 25}, GridSize{120, 40},
                                         GridSize{160, 50}),
                         [](const testing::TestParamInfo<GridSize>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
