// The computer's remarks: the random ones, their centring and whom they name, and when the
// strategy repeats its own texts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

using pentoro::EmptyCell;
using Texts = std::set<std::string>;

// Each text is exactly 14 characters, blanks included: Drawn checks that width on every draw, and
// the tests compare whole strings.
const Texts kFixed = {
    "You will lose ", "Could be worse", " I'll take it ", " Place a bet? ", " What's next? ",
    "I can see you ", "  Bit by bit  ", "  Next time   ", "Pentoro please", "   Victory    ",
    " I'll be back ", "  Let me out! ", " Bit Bit Byte ", "Need some luck", "Love this game",
};

// The nine named remarks, centred by hand: 7 less half their length, halves to even.
const Texts kNamedMax = {"  Bye bye Max ", "  Who is Max? ", "   Beat Max   ",
                         "  Come on Max ", "  Max chokes  ", "  Psyche Max  ",
                         "  Defeat Max  ", "  Hello Max   ", "   Easy Max   "};
// A six-letter name uses up the padding. "Bye bye Alexis" is 14 long and gets no blank; "Beat
// Alexis" is 11 long, so 7 - 5.5 = 1.5 goes to 2 blanks in front and one is left behind.
const Texts kNamedAlexis = {"Bye bye Alexis", "Who is Alexis?", "  Beat Alexis ",
                            "Come on Alexis", "Alexis chokes ", "Psyche Alexis ",
                            "Defeat Alexis ", " Hello Alexis ", "  Easy Alexis "};
// "Hello X" has 7 characters, so 3.5 goes to 4 blanks in front; "Bye bye X" has 9, so 2.5 goes to
// 2. Rounding halves always up or always down would fail one of them.
const Texts kNamedX = {"  Bye bye X   ", "  Who is X?   ", "    Beat X    ",
                       "  Come on X   ", "   X chokes   ", "   Psyche X   ",
                       "   Defeat X   ", "    Hello X   ", "    Easy X    "};

Texts Union(std::initializer_list<Texts> parts) {
  Texts all;
  for (const Texts& part : parts) all.insert(part.begin(), part.end());
  return all;
}

class ComputerRemarks : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    S().ColorDisplay = 1;
    G().SetUpDisplay();
  }

  // Player slots start at 1, so names[0] goes to ScoreCard[1]. The callers pad each name to six
  // characters.
  void Players(const std::vector<std::string>& names) {
    S().PlayerCount = static_cast<pentoro::single>(names.size());
    for (std::size_t p = 0; p < names.size(); ++p) S().ScoreCard[p + 1][card::Name] = names[p];
  }

  // Every text PickRemark gives in `draws` draws.
  Texts Drawn(int draws) {
    // Repeats collapse in the set. The tests ask for equality, so there must be enough draws for
    // every expected text to turn up.
    Texts seen;
    for (int i = 0; i < draws; ++i) {
      G().PickRemark();
      EXPECT_EQ(S().PcRemark.size(), 14u) << '"' << S().PcRemark << '"';
      seen.insert(S().PcRemark);
    }
    return seen;
  }

  // A position for PcEvaluate: dice in die order, the used rows (the rest empty).
  void Position(const char* dice, const std::map<int, std::string>& used, int roll, int round) {
    for (int row = card::Aces; row <= card::LastRow; ++row)
      S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
    for (const auto& [row, cell] : used) S().TurnCard[static_cast<std::size_t>(row)] = cell;
    // The total rows follow from the cells, so they are brought up to date before an evaluation
    // can read them.
    G().UpdateTotals();
    for (std::size_t i = 1; i <= 5; ++i) {
      // The string counts from 0 and the dice from 1: "11346" gives die 5 the value 6.
      S().DieValue[i] = static_cast<pentoro::integer>(dice[i - 1] - '0');
      S().DiscardMark[i] = 0;
    }
    S().DiscardMark[0] = 0;
    S().RollCount = static_cast<pentoro::single>(roll);
    S().RoundNumber = static_cast<pentoro::single>(round);
    S().ScoreDone = 0;
    // PcRemark is not reset here, so a second evaluation meets the text the first one left. The
    // repeat tests depend on that.
    S().PcPlaying = 1;
  }
};

TEST_F(ComputerRemarks, AloneOnlyTheFixedRemarks) {
  Players({"PC    "});
  EXPECT_EQ(Drawn(600), kFixed);
}

TEST_F(ComputerRemarks, WithOneHumanEveryNamedRemarkNamesHim) {
  Players({"Max   ", "PC    "});
  EXPECT_EQ(Drawn(1500), Union({kFixed, kNamedMax}));
}

TEST_F(ComputerRemarks, NamedRemarksAreCentredAndNeverNameTheComputer) {
  Players({"X     ", "Max   ", "Alexis", "PC    "});
  // 15 fixed texts and 9 for each of three humans make 42 to be seen, hence more draws than in the
  // tests above.
  const Texts seen = Drawn(6000);
  EXPECT_EQ(seen, Union({kFixed, kNamedX, kNamedMax, kNamedAlexis}));
  for (const std::string& remark : seen) EXPECT_EQ(remark.find("PC"), std::string::npos);
}

TEST_F(ComputerRemarks, FourOfAKindStepRepeatsItsTextOnlyOnce) {
  Players({"PC    "});
  // Off, so that the face evaluation does not draw a remark over the text the step has set.
  S().MessagesOn = 0;
  S().PcRemark = "Love this game";
  // Reaches the four-of-a-kind step with no four, then keeps the pair of aces.
  const char* dice = "11346";
  Position(dice, {{card::ThreeOfAKind, " 20"}}, 1, 3);
  G().PcEvaluate();
  EXPECT_EQ(S().PcRemark, " Extra up top ");
  // The same position one roll later, with " Extra up top " still in PcRemark: a random remark
  // takes its place, even though MessagesOn is 0.
  Position(dice, {{card::ThreeOfAKind, " 20"}}, 2, 3);
  G().PcEvaluate();
  EXPECT_EQ(kFixed.count(S().PcRemark), 1u) << S().PcRemark;
  // The last remark was a random one, so the step may set its own text again.
  Position(dice, {{card::ThreeOfAKind, " 20"}}, 1, 4);
  G().PcEvaluate();
  EXPECT_EQ(S().PcRemark, " Extra up top ");
}

TEST_F(ComputerRemarks, ThreeOfAKindStepRepeatsItsTextOnlyOnce) {
  Players({"PC    "});
  S().MessagesOn = 0;
  Position("11346", {{card::FourOfAKind, " 24"}}, 1, 3);
  G().PcEvaluate();
  EXPECT_EQ(S().PcRemark, "Need it up top");
  Position("11346", {{card::FourOfAKind, " 24"}}, 2, 3);
  G().PcEvaluate();
  EXPECT_EQ(kFixed.count(S().PcRemark), 1u) << S().PcRemark;
}

TEST_F(ComputerRemarks, FourTwosUpTopAfterTheSameTextDrawARandomRemark) {
  Players({"Max   ", "PC    "});
  S().MessagesOn = 0;
  S().PcRemark = " Extra up top ";  // left from an earlier turn
  // Only Twos and Four of a kind are open. Four twos are worth 4 x 2 = 8 up top and are written
  // there, and the Four of a kind row stays empty.
  Position("22226",
           {{card::Aces, " 1"},
            {card::Threes, " 6"},
            {card::Fours, " 8"},
            {card::Fives, " 10"},
            {card::Sixes, " 12"},
            {card::ThreeOfAKind, " 20"},
            {card::FullHouse, " 25"},
            {card::SmallStraight, " 30"},
            {card::LargeStraight, " 40"},
            {card::Pentoro, " 0"},
            {card::Chance, " 22"}},
           3, 12);
  G().PcEvaluate();
  EXPECT_EQ(S().TurnCard[card::Twos], " 8");
  EXPECT_EQ(S().TurnCard[card::FourOfAKind], EmptyCell);
  EXPECT_EQ(Union({kFixed, kNamedMax}).count(S().PcRemark), 1u) << S().PcRemark;
}

TEST_F(ComputerRemarks, FaceEvaluationDrawsOnlyWhileRemarksAreOn) {
  Players({"PC    "});
  // Five sixes with the kinds and the full house used: no step before the face evaluation
  // sets a remark.
  const std::map<int, std::string> card = {{card::ThreeOfAKind, " 20"},
                                           {card::FourOfAKind, " 24"},
                                           {card::FullHouse, " 25"},
                                           {card::Pentoro, " 0"}};
  S().MessagesOn = 0;
  // This text is not in kFixed, so a random draw would show.
  S().PcRemark = "  Full house  ";
  Position("66666", card, 1, 5);
  G().PcEvaluate();
  EXPECT_EQ(S().TurnCard[card::Sixes], " 30");
  EXPECT_EQ(S().PcRemark, "  Full house  ");
  S().MessagesOn = 1;
  // Loading the position again empties the Sixes row, so the same 5 x 6 = 30 can be scored a
  // second time.
  Position("66666", card, 1, 5);
  G().PcEvaluate();
  EXPECT_EQ(S().TurnCard[card::Sixes], " 30");
  EXPECT_EQ(kFixed.count(S().PcRemark), 1u) << S().PcRemark;
}

}  // namespace
