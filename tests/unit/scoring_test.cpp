// The scoring routines: rows written, the joker refusal and the outputs the computer reads.
#include <gtest/gtest.h>

#include <map>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

using pentoro::EmptyCell;

class Scoring : public testing_support::GameFixture {
 protected:
  // Empties the whole card before filling in the given rows, so nothing written by an earlier
  // routine is left.
  void Card(const std::map<int, std::string>& rows) {
    for (int row = card::Aces; row <= card::LastRow; ++row)
      S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
    for (const auto& [row, cell] : rows) S().TurnCard[static_cast<std::size_t>(row)] = cell;
  }
  void Dice(std::array<int, 5> faces) {
    // The game counts dice from 1, so face i goes to element i + 1.
    for (std::size_t i = 0; i < 5; ++i)
      S().DieValue[i + 1] = static_cast<pentoro::integer>(faces[i]);
  }
  // Runs the routine a score code names, as score entry does for a free box.
  void Score(char code) {
    // Needed for the straights: S and L share one routine, which reads this key to know which row
    // to write.
    S().CodeKey = std::string(1, code);
    switch (code) {
      case 'T':
        G().ScoreThreeOfAKind();
        break;
      case 'F':
        G().ScoreFourOfAKind();
        break;
      case 'H':
        G().ScoreFullHouse();
        break;
      case 'S':
      case 'L':
        G().ScoreStraight();
        break;
      case 'P':
        G().ScorePentoro();
        break;
      case 'C':
        G().ScoreChance();
        break;
      default:
        S().UpperFace = static_cast<float>(code - '0');
        // The -1 shows whether the routine wrote a result at all, since 0 is a valid score for a
        // face that was not thrown.
        S().UpperScore = -1;
        G().CountUpperFace();
        break;
    }
  }
};

int Row(char code) {
  const std::string codes = "TFHSLPC";
  // Digits give rows 1 to 6 and letters follow by their place in the string, so T is row 7 and C
  // is row 13.
  return code <= '6' ? code - '0' : 7 + static_cast<int>(codes.find(code));
}

TEST_F(Scoring, EdgeCases) {
  struct Case {
    std::array<int, 5> dice;
    char code;
    std::map<int, std::string> card;
    const char* expect;  // the row written (upper codes: UpperScore), or "refused"
  };
  // Five threes with 50 already in the pentoro box form a joker. While the threes box is free, a
  // human may not use it for T, F, H, S or L.
  const std::map<int, std::string> joker = {{card::Pentoro, " 50"}};
  // With the threes box filled, the joker scores in full: 25 for the full house, 30 and 40 for the
  // straights.
  const std::map<int, std::string> joker_used = {{card::Pentoro, " 50"}, {card::Threes, " 9"}};
  // A pentoro box scored with 0 gives no joker, so five threes count as no straight.
  const std::map<int, std::string> scratched = {{card::Pentoro, " 0"}};
  const Case cases[] = {
      {{1, 2, 3, 4, 4}, 'S', {}, " 30"},         {{1, 2, 3, 4, 4}, 'L', {}, " 0"},
      {{6, 5, 4, 3, 2}, 'S', {}, " 30"},         {{6, 5, 4, 3, 2}, 'L', {}, " 40"},
      {{1, 2, 3, 5, 6}, 'S', {}, " 0"},          {{3, 3, 3, 3, 3}, 'H', {}, " 25"},
      {{2, 2, 2, 5, 6}, 'T', {}, " 17"},         {{2, 2, 2, 5, 6}, 'F', {}, " 0"},
      {{5, 2, 5, 1, 5}, 'T', {}, " 18"},         {{4, 1, 4, 4, 4}, 'F', {}, " 17"},
      {{2, 3, 2, 3, 2}, 'H', {}, " 25"},         {{2, 3, 2, 3, 1}, 'H', {}, " 0"},
      {{6, 6, 6, 6, 6}, 'P', {}, " 50"},         {{6, 6, 6, 6, 1}, 'P', {}, " 0"},
      {{6, 1, 6, 3, 6}, 'C', {}, " 22"},         {{3, 3, 3, 3, 3}, 'T', joker, "refused"},
      {{3, 3, 3, 3, 3}, 'F', joker, "refused"},  {{3, 3, 3, 3, 3}, 'H', joker, "refused"},
      {{3, 3, 3, 3, 3}, 'S', joker, "refused"},  {{3, 3, 3, 3, 3}, 'L', joker, "refused"},
      {{3, 3, 3, 3, 3}, 'C', joker, " 15"},      {{3, 3, 3, 3, 3}, '3', joker, "15"},
      {{3, 3, 3, 3, 3}, '5', joker, "0"},        {{3, 3, 3, 3, 3}, 'T', joker_used, " 15"},
      {{3, 3, 3, 3, 3}, 'F', joker_used, " 15"}, {{3, 3, 3, 3, 3}, 'H', joker_used, " 25"},
      {{3, 3, 3, 3, 3}, 'S', joker_used, " 30"}, {{3, 3, 3, 3, 3}, 'L', joker_used, " 40"},
      {{3, 3, 3, 3, 3}, 'L', scratched, " 0"},   {{4, 4, 4, 4, 4}, 'P', joker, " 50"},
  };
  for (const Case& c : cases) {
    Card(c.card);
    Dice(c.dice);
    S().PcPlaying = 0;
    S().IllegalMove = 0;
    S().ScoreDone = 1;
    // A copy of the whole card, to show that a refusal changes no row and that the upper faces
    // report only through UpperScore.
    const auto before = S().TurnCard;
    Score(c.code);
    const std::string what = std::string(1, c.code) + " with " + std::to_string(c.dice[0]) +
                             std::to_string(c.dice[1]) + std::to_string(c.dice[2]) +
                             std::to_string(c.dice[3]) + std::to_string(c.dice[4]);
    if (std::string(c.expect) == "refused") {
      EXPECT_EQ(S().IllegalMove, 1) << what;
      EXPECT_EQ(S().ScoreDone, 0) << what;
      EXPECT_EQ(S().TurnCard, before) << what << ": nothing written";
    } else if (c.code <= '6') {
      EXPECT_EQ(S().UpperScore, std::stof(c.expect)) << what;
      EXPECT_EQ(S().TurnCard, before) << what;
    } else {
      EXPECT_EQ(S().TurnCard[static_cast<std::size_t>(Row(c.code))], c.expect) << what;
      EXPECT_EQ(S().IllegalMove, 0) << what;
    }
    // The computer is never refused.
    Card(c.card);
    S().PcPlaying = 1;
    S().IllegalMove = 0;
    Score(c.code);
    EXPECT_EQ(S().IllegalMove, 0) << what << " for the computer";
  }
}

// Checks the values left for the computer's choice. Each is set by hand beforehand, to tell a
// value written by the routine from one left standing.
TEST_F(Scoring, KindFacesAndRunOutputs) {
  Card({});
  Dice({2, 5, 5, 5, 1});
  S().TripleFace = 0;
  G().ScoreThreeOfAKind();
  EXPECT_EQ(S().TripleFace, 5) << "found among dice 2..5";
  Dice({4, 4, 4, 4, 6});
  S().TripleFace = 3;
  G().ScoreThreeOfAKind();
  EXPECT_EQ(S().TripleFace, 4) << "a triple with die 1 always writes it";
  Dice({1, 6, 6, 6, 6});
  S().QuadFace = 0;
  G().ScoreFourOfAKind();
  EXPECT_EQ(S().QuadFace, 6);
  // The same dice again with 2 already stored: four sixes that leave out die 1 do not replace it,
  // unlike the triple with die 1 above.
  S().QuadFace = 2;
  G().ScoreFourOfAKind();
  EXPECT_EQ(S().QuadFace, 2) << "only written while 0";

  Dice({2, 3, 4, 5, 5});
  S().CodeKey = "L";
  S().FourRunStart = 0;
  G().ScoreStraight();
  // The large straight scores 0, yet the run 2, 3, 4, 5 is still noted by its lowest face.
  EXPECT_EQ(S().FourRunStart, 2);
  EXPECT_EQ(S().TurnCard[card::LargeStraight], " 0");
  Dice({1, 2, 3, 5, 5});
  // With tracking on, the shorter run 1, 2, 3 is noted too, again by its lowest face.
  S().TrackRuns = 1;
  S().BestRunMark = 0;
  S().BestRunStart = 0;
  G().ScoreStraight();
  EXPECT_EQ(S().BestRunStart, 1);
  EXPECT_EQ(S().BestRunMark, 2);
  // A code that is neither S nor L writes no row. The card is emptied next because the calls above
  // have put a 0 in the large straight.
  S().CodeKey = "X";
  Card({});
  G().ScoreStraight();
  EXPECT_EQ(S().TurnCard[card::SmallStraight], EmptyCell);
  EXPECT_EQ(S().TurnCard[card::LargeStraight], EmptyCell);
}

TEST_F(Scoring, UpperFaceCountsOnlyAFreeRowForAHuman) {
  Card({{card::Fours, " 8"}});
  Dice({4, 4, 4, 1, 2});
  S().PcPlaying = 0;
  S().UpperFace = 4;
  S().UpperScore = 99;
  G().CountUpperFace();
  // The fours box is taken, so a human's call leaves the 99 standing.
  EXPECT_EQ(S().UpperScore, 99);
  S().PcPlaying = 1;
  G().CountUpperFace();
  // The computer gets its count even for a filled box: three fours make 12.
  EXPECT_EQ(S().UpperScore, 12);
}

}  // namespace
