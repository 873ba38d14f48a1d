// The help: its three pages, the board afterwards, and how keys and clicks end the pages.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Picture;
using scenario::ReadFile;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

struct PageLine {
  int row;
  const char* text;  // from column 5
};

// What each page reads between its side frames (columns 3 to 78); every other row is blank.
const std::vector<PageLine> kPages[3] = {
    {{2, "Key functions                                               HELP p1"},
     {4, "Roll "},
     {5, "Roll the dice, 3 rolls per player per round, 13 rounds per game. "},
     {7, "#disc"},
     {8, "Number keys 1-5 to discard dice, press the position"},
     {9, "of the die to discard, press again to cancel.  "},
     {11, "Score"},
     {12, "Score when finished rolling, press S then a score code."},
     {13, "Score codes are the bright keys on on the score card, "},
     {14, "for example pressing T would score Three of a kind."},
     {16, "Next"},
     {17, "Next player or round, press when finished with your turn."},
     {19, "Undo"},
     {20, "Undo last score or cancel discards,"},
     {21, "press when you make a mistake."},
     {23, "Press any key..."}},
    {{2, "                                                            HELP p2"},
     {3, "Key Functions"},
     {5, "F1 help, this screen."},
     {6, "F2 sound on or off."},
     {7, "F3 adjust speed when computer plays."},
     {8, "F4 computer messages on or off."},
     {9, "Alt+Space go to DOS, type exit to return."},
     {11, "Scoring"},
     {13, "Ace to Six add total for the number."},
     {14, "If you rolled 3 fives that scores as 15 points."},
     {16, "Three of a kind, add the total for all dice."},
     {18, "Four of a kind, add the total for all dice."},
     {20, "House is three of a kind plus two of a kind,"},
     {21, "and scores 25 points. "},
     {23, "Hit any key..."}},
    {{2, "Scoring                                                     HELP p3"},
     {4, "Small Straight is four dice in sequence, 30 points. "},
     {6, "Large straight is five dice in sequence, 40 points."},
     {8, "Pentoro is five of a kind, 50 points."},
     {10, "Chance, add the total for all dice."},
     {12, "Bonus of 35 points when the upper total"},
     {13, "(Ace to Six) is 63 or better."},
     {15, "Bonus Pentoro is 100 points for each Pentoro after the first."},
     {17, "Additional Pentoros must be scored as their value"},
     {18, "-ie- pentoro with fives must be scored as fives if available."},
     {20, "If the numeric value is unavailable, bonus pentoro may be"},
     {21, "scored as any item on the right -ie- Lg straight."},
     {23, "Hit any key..."}},
};

// A text dump read from a snapshot file, for its row and column helpers.
Result Dump(const std::string& text) {
  Result r;
  r.text = text;
  return r;
}

// Columns 3..78 of rows 1..25 of a text dump.
std::vector<std::string> Inside(const std::string& dump) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(Dump(dump).At(row, 3, 76));
  return rows;
}

std::vector<std::string> ExpectedInside(int page) {
  std::vector<std::string> rows(25, std::string(76, ' '));
  for (const PageLine& line : kPages[page - 1]) {
    std::string& row = rows[static_cast<std::size_t>(line.row - 1)];
    row.replace(2, std::string(line.text).size(), line.text);  // column 5 is index 2
  }
  return rows;
}

// The colours of text cell (row, column) in a screenshot.
std::set<std::uint32_t> CellColours(const Picture& p, int row, int column, int cell_height) {
  std::set<std::uint32_t> colours;
  for (int y = (row - 1) * cell_height; y < row * cell_height; ++y)
    for (int x = (column - 1) * 8; x < column * 8; ++x) colours.insert(p.At(x, y));
  return colours;
}

struct Mode {
  const char* adapter;
  double y_scale;
};

class Help : public ::testing::TestWithParam<Mode> {
 protected:
  bool Colour() const { return std::string(GetParam().adapter) == "ega"; }
  std::string Click(int x, int board_y) const {
    const int y = static_cast<int>(std::lround(board_y * GetParam().y_scale));
    return "<click " + std::to_string(x) + " " + std::to_string(y) + ">";
  }
  Result Run(const std::string& keys) const {
    return RunPentoro(keys, {"--adapter", GetParam().adapter, "--seed", "3"});
  }
  static constexpr const char* kPageSnapshots[3] = {
      "<text p1.txt><shot p1.png>", "<text p2.txt><shot p2.png>", "<text p3.txt><shot p3.png>"};
};

TEST_P(Help, ThreePagesAndTheBoardComesBackUnchanged) {
  // Dice set aside and a warning in the message field: all of it must come back.
  const std::string board = "1Ann<Enter>n<dice 1 2 3 4 5>R<dice 6 6>24x<text before.txt>";
  const Result run = Run(board + "<shot before.png><F1>" + kPageSnapshots[0] + "a" +
                         kPageSnapshots[1] + "b" + kPageSnapshots[2] + "c");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  for (int page = 1; page <= 3; ++page) {
    const std::string name = "p" + std::to_string(page);
    EXPECT_EQ(Inside(ReadFile(run.File(name + ".txt"))), ExpectedInside(page)) << name;
  }
  const std::string before = ReadFile(run.File("before.txt"));
  ASSERT_NE(before.find(" Bad key code "), std::string::npos);
  EXPECT_EQ(run.text, before);
  EXPECT_EQ(ReadPng(run.File("out.png")).rgb, ReadPng(run.File("before.png")).rgb);
  EXPECT_EQ(run.state["PageOne"], 0);
  EXPECT_EQ(run.state["HelpKey"], "c");
  EXPECT_EQ(run.state["DiscardMark"], nlohmann::json::parse("[1,0,1,0,1,0,0]"));

  // Colour mode shows the pages on page 1 and goes back to page 0, which it never drew on;
  // two-colour mode has one page and keeps to it.
  std::vector<std::string> modes;
  for (const std::string& e : run.Events("mode")) modes.push_back(e);
  const std::vector<std::string> tail(modes.end() - std::min<std::size_t>(modes.size(), 2),
                                      modes.end());
  if (Colour()) {
    EXPECT_EQ(tail, (std::vector<std::string>{"mode 9 1 1", "mode 9 0 0"}));
  } else {
    for (const std::string& m : modes) EXPECT_EQ(m.rfind("mode 2", 0), 0u) << m;
  }
}

TEST_P(Help, PageColoursAndFrame) {
  const Result run = Run("<F1>" + std::string(kPageSnapshots[0]) + "a" + kPageSnapshots[1] + "b" +
                         kPageSnapshots[2]);
  const Picture p1 = ReadPng(run.File("p1.png")), p2 = ReadPng(run.File("p2.png")),
                p3 = ReadPng(run.File("p3.png"));
  const int cell = Colour() ? 14 : 8;
  const int bottom = Colour() ? 345 : 197;  // inside the lower band, y 340..349 scaled
  const std::uint32_t back = Colour() ? 0x555555u : 0x000000u;
  const std::uint32_t green = Colour() ? 0x00AA00u : 0xFFFFFFu;
  for (const Picture* p : {&p1, &p2, &p3}) {
    EXPECT_EQ(p->At(5, 100), green) << "left band, x 1..11";
    EXPECT_EQ(p->At(633, 100), green) << "right band, x 628..639";
    EXPECT_EQ(p->At(320, 3), green) << "top band";
    EXPECT_EQ(p->At(320, bottom), green) << "bottom band";
    EXPECT_EQ(p->At(0, 0), back) << "outside the frame";
    EXPECT_EQ(p->At(12, 100), back) << "right of the left band";
    EXPECT_EQ(p->At(600, 150), back) << "the page's background";
  }
  struct Probe {
    const Picture* page;
    int row, column;
    std::uint32_t colour;  // in colour mode; two-colour mode shows every text in white
    const char* what;
  };
  const Probe probes[] = {
      {&p1, 2, 5, 0xFF55FF, "heading in 13"},
      {&p1, 2, 65, 0x55FFFF, "page number in 11"},
      {&p1, 4, 5, 0xFFFFFF, "key letter R in 15"},
      {&p1, 4, 6, 0x00AA00, "its word in 2"},
      {&p1, 5, 5, 0xAAAAAA, "body in 7"},
      {&p1, 12, 40, 0xFFFFFF, "the S of ' S' in 15"},
      {&p1, 12, 42, 0xAAAAAA, "' then' back in 7"},
      {&p1, 14, 26, 0xFFFFFF, "the first T"},
      {&p1, 14, 40, 0xFFFFFF, "the second T"},
      {&p1, 14, 41, 0x00AA00, "'hree of a kind.' in 2"},
      {&p1, 23, 5, 0xFFFFFF, "Press any key in 15"},
      {&p2, 3, 5, 0xFF55FF, "heading on row 3"},
      {&p2, 2, 65, 0x55FFFF, "page number"},
      {&p2, 9, 5, 0xFFFFFF, "Alt+Space in 15"},
      {&p2, 9, 15, 0xAAAAAA, "its text in 7"},
      {&p2, 11, 5, 0xFF55FF, "Scoring in 13"},
      {&p2, 13, 5, 0xAAAAAA, "then 7 for the body"},
      {&p3, 2, 5, 0xFF55FF, "heading"},
      {&p3, 4, 5, 0xAAAAAA, "7 set after the page number"},
      {&p3, 23, 5, 0xFFFFFF, "Hit any key"},
  };
  for (const Probe& probe : probes) {
    const std::set<std::uint32_t> expected = {back, Colour() ? probe.colour : 0xFFFFFFu};
    EXPECT_EQ(CellColours(*probe.page, probe.row, probe.column, cell), expected) << probe.what;
  }
}

TEST_P(Help, ClicksEndThePagesAndDoNothingElse) {
  // The help button starts it; a click on the board (a roll), on the help button (no second
  // help) and on the Roll button each end one page and nothing more.
  const std::string help_button = Click(450, 300);
  const Result run =
      Run("1Ann<Enter>n<wait 0.5><text before.txt>" + help_button + "<text p1.txt>" +
          Click(300, 150) + "<text p2.txt>" + help_button + "<text p3.txt>" + Click(50, 300));
  for (int page = 1; page <= 3; ++page) {
    const std::string name = "p" + std::to_string(page);
    EXPECT_EQ(Inside(ReadFile(run.File(name + ".txt"))), ExpectedInside(page)) << name;
  }
  EXPECT_EQ(run.text, ReadFile(run.File("before.txt")));
  EXPECT_EQ(run.state["RollCount"], 0);
  EXPECT_EQ(run.state["MouseOn"], 1);
  EXPECT_EQ(run.state["PageOne"], 0);
  EXPECT_EQ(run.Events("tone 800 0.15").size(), 4u) << "one click tone per press, no dice";
  if (Colour()) {
    EXPECT_EQ(run.Events("mode 9 1 1").size(), 1u) << "one help only";
  }
}

TEST_P(Help, CursorAndColourComeBackForNameEntry) {
  // Name entry prints where the cursor stands; the help must not move it.
  const Result plain = Run("1Ann<shot plain.png>");
  const Result helped = Run("1An<F1>xyzn<shot helped.png>");
  EXPECT_EQ(helped.At(13, 22, 3), "Ann");
  EXPECT_EQ(helped.text, plain.text);
  EXPECT_EQ(ReadPng(helped.File("helped.png")).rgb, ReadPng(plain.File("plain.png")).rgb)
      << "the n in the entry's colour";
}

TEST_P(Help, OtherKeysDuringHelpStayOnTheHelpScreen) {
  // F2 writes its notice on the page shown; the board gets it neither in colour mode (page 0
  // untouched) nor in two-colour mode (the saved screen comes back).
  const std::string start = "1Ann<Enter>n<wait 0.5><text before.txt>";
  const Result run = Run(start + "<F1><F2><text notice.txt><F3><F4><F5><Alt+Space>abc");
  EXPECT_EQ(Dump(ReadFile(run.File("notice.txt"))).At(2, 29, 14), "  Sound off   ");
  EXPECT_EQ(run.text, ReadFile(run.File("before.txt")));
  EXPECT_EQ(run.state["SoundOn"], 0);
  EXPECT_EQ(run.state["MessagesOn"], 0);

  // F1 during the help waits for it to end and then shows the help again.
  const Result twice = Run(start + "<F1><F1>abc<text second.txt>def");
  EXPECT_EQ(Inside(ReadFile(twice.File("second.txt"))), ExpectedInside(1));
  EXPECT_EQ(twice.text, ReadFile(twice.File("before.txt")));
  EXPECT_EQ(twice.state["PageOne"], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Help,
                         ::testing::Values(Mode{"ega", 1.0}, Mode{"cga", 0.5714285969734192}),
                         [](const auto& info) { return std::string(info.param.adapter); });

TEST(HelpDuringComputerTurn, OnlyKeysEndPagesAndTheTurnCompletes) {
  // Ann plays her turn with the mouse, so the mouse stays on for the computer's turn. Two
  // clicks: the first may only release the latch left by her last click.
  const auto click = [](int x, int y) {
    return "<click " + std::to_string(x) + " " + std::to_string(y) + ">";
  };
  const std::string ann_turn =
      "<dice 1 2 3 4 5>" + click(50, 300) + click(130, 300) + click(400, 120) + click(290, 300);
  const Result run = RunPentoro("1Ann<Enter>y" + ann_turn + "<wait 0.5><F1>" + click(300, 150) +
                                click(300, 150) + "<text p1.txt>a<text p2.txt>bc");
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(Inside(ReadFile(run.File("p1.txt"))), ExpectedInside(1)) << "the click did not end it";
  EXPECT_EQ(Inside(ReadFile(run.File("p2.txt"))), ExpectedInside(2)) << "a key did";
  EXPECT_EQ(run.state["ScoreCard"][1][card::Chance], " 15");
  EXPECT_EQ(run.state["RoundNumber"], 2);
  EXPECT_EQ(run.state["CurrentPlayer"], 1);
  int written = 0;
  for (int row = card::Aces; row <= card::Chance; ++row)
    written += run.state["ScoreCard"][2][row] != "     ";
  EXPECT_EQ(written, 1) << "the computer finished its turn";
  EXPECT_EQ(run.state["PcPlaying"], 0);
}

}  // namespace
