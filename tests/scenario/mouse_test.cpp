// The mouse mapping: legend buttons, dice and the score card, in both display modes.
#include <gtest/gtest.h>

#include <cmath>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Result;
using scenario::RunPentoro;

namespace {

// y_scale turns a row of the 350-line board into a pixel row of the mode: 300 stays 300 with ega
// and becomes 171 with cga.
struct Mode {
  const char* adapter;
  double y_scale;
};

class MouseTurn : public ::testing::TestWithParam<Mode> {
 protected:
  // A click at board-space (x, y), y scaled to the mode's pixels.
  std::string Click(int x, int board_y) const {
    // Rounding matters in the cga mode: 255 * 0.5714 is 145.7, which gives row 146, where a plain
    // cast would give 145.
    const int y = static_cast<int>(std::lround(board_y * GetParam().y_scale));
    return "<click " + std::to_string(x) + " " + std::to_string(y) + ">";
  }
  // Starts a one-player game without the computer and then plays the turn. The result shows the
  // end of the run, so the tests look at a stage of a turn by playing it again from the start.
  Result Play(const std::string& turn) const {
    return RunPentoro("1Ann<Enter>n" + turn, {"--adapter", GetParam().adapter});
  }
};

TEST_P(MouseTurn, ButtonsDiceAndCard) {
  // The buttons share one row, so x alone tells them apart.
  const std::string roll = Click(50, 300), score = Click(130, 300), next = Click(290, 300),
                    undo = Click(370, 300), quit = Click(530, 300);
  // The first roll uses up the five queued faces. The click at (230, 255) marks die 2, so the
  // second roll throws that die alone and takes the queued 6, giving 1 6 3 4 5 in slots 1 to 5.
  const std::string turn = "<dice 1 2 3 4 5>" + roll + "<dice 6>" + Click(230, 255) + roll;
  const Result rolled = Play(turn);
  EXPECT_EQ(rolled.state["RollCount"], 2);
  EXPECT_EQ(rolled.state["DieValue"], nlohmann::json::parse("[0,1,6,3,4,5,0]"));
  EXPECT_EQ(rolled.state["MouseOn"], 1);
  // One click tone per press; the die marked by a click draws silently.
  EXPECT_EQ(rolled.Events("tone 800 0.15").size(), (1u + 5u) + 1u + (1u + 1u));

  // Scoring by mouse takes two clicks: the Score button, then a line of the card. The dice 1 6 3 4
  // 5 hold a single ace, hence the 1, and the turn then waits for Next.
  const Result aces = Play(turn + score + Click(100, 30));
  EXPECT_EQ(aces.state["TurnCard"][card::Aces], " 1");
  EXPECT_EQ(aces.state["WaitingNext"], 1);

  const Result undone = Play(turn + score + Click(100, 30) + undo);
  EXPECT_EQ(undone.state["TurnCard"][card::Aces], "     ");
  EXPECT_EQ(undone.state["WaitingNext"], 0);

  // The same dice are scored again after the undo, on another line. They are no five of a kind, so
  // the line gets 0; Next moves the turn on to round 2, and the blank aces line shows that the
  // undone score did not reach ScoreCard.
  const Result pentoro =
      Play(turn + score + Click(100, 30) + undo + score + Click(400, 100) + next);
  EXPECT_EQ(pentoro.state["ScoreCard"][1][card::Pentoro], " 0");
  EXPECT_EQ(pentoro.state["ScoreCard"][1][card::Aces], "     ");
  EXPECT_EQ(pentoro.state["RoundNumber"], 2);

  const Result quit_asked = Play(quit);
  EXPECT_EQ(quit_asked.At(2, 29, 14), "Quit (Y or N)?");
  const Result declined = Play(quit + Click(300, 150));
  EXPECT_EQ(declined.At(2, 29, 14), "              ") << "a click elsewhere declines";
  EXPECT_FALSE(declined.state.value("Exited", false));
  EXPECT_TRUE(Play(quit + quit).state.value("Exited", false)) << "a second click confirms";
  const Result escape = Play("<Esc>" + Click(300, 150));
  EXPECT_EQ(escape.At(2, 29, 14), "Quit (Y or N)?") << "opened with Escape: clicks do nothing";
}

TEST_P(MouseTurn, ClicksThatDoNothing) {
  const Result die_before_roll = Play(Click(230, 255));
  EXPECT_EQ(die_before_roll.state["DiscardMark"][2], 0);
  // Next is clicked after a roll but before a score, so the turn must stay where it was.
  const Result next_during_turn = Play("<dice 1 2 3 4 5>" + Click(50, 300) + Click(290, 300));
  EXPECT_EQ(next_during_turn.state["RoundNumber"], 1);
  EXPECT_EQ(next_during_turn.state["RollCount"], 1);
  const Result board = Play(Click(300, 180));
  EXPECT_EQ(board.state["RollCount"], 1) << "a click on the open board rolls";
  // The typed R makes the first roll; had the click still counted, RollCount would be 2.
  const Result typed = Play("R" + Click(50, 300));
  EXPECT_EQ(typed.state["MouseOn"], 0) << "typing switched the mouse off";
  EXPECT_EQ(typed.state["RollCount"], 1);
}

// 0.5714285969734192 is 4/7 (200 lines for 350) in single precision. The adapter's name becomes
// the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, MouseTurn,
                         ::testing::Values(Mode{"ega", 1.0}, Mode{"cga", 0.5714285969734192}),
                         [](const auto& info) { return std::string(info.param.adapter); });

}  // namespace
