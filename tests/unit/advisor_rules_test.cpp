// The advisor's rules against the game's own score entry, and the solver on positions worked
// out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "advisor/Solver.h"
#include "bridge/CardRows.h"

namespace {

using namespace pentoro::advisor;
using pentoro::EmptyCell;

// Every multiset of five dice in a few orders (the game's tests look at dice by position).
std::vector<std::array<int, 5>> EveryRollInOrders() {
  std::vector<std::array<int, 5>> all;
  const DiceSets& sets = DiceSets::Get();
  for (int r = 0; r < kRolls; ++r) {
    std::array<int, 5> faces{};
    int i = 0;
    for (int f = 1; f <= 6; ++f)
      for (int n = 0; n < sets.Counts(r)[static_cast<std::size_t>(f)]; ++n)
        faces[static_cast<std::size_t>(i++)] = f;
    all.push_back(faces);
    std::array<int, 5> reversed = faces, shuffled = faces;
    std::reverse(reversed.begin(), reversed.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 2, shuffled.end());
    std::swap(shuffled[0], shuffled[3]);
    all.push_back(reversed);
    all.push_back(shuffled);
  }
  return all;
}

class AdvisorPays : public testing_support::GameFixture {
 protected:
  // Types S and `code` into the game's score entry and returns what it wrote into the box, or
  // nothing when it refused.
  std::optional<int> GameScores(char code, int row) {
    S().ScoreDone = 0;
    S().IllegalMove = 0;
    S().PcPlaying = 0;
    Pc().PressKey(pentoro::KeyEvent{std::string(1, code)});
    G().EnterScore();
    if (S().ScoreDone != 1) return std::nullopt;
    return static_cast<int>(pentoro::Val(S().TurnCard[static_cast<std::size_t>(row)]));
  }
};

// For every roll, every state of the Pentoro row, the face's upper box free or used and every
// box, the advisor pays what the game's score entry writes and refuses what it refuses.
TEST_F(AdvisorPays, AgreeWithTheGamesScoreEntry) {
  S().SoundOn = 0;
  const std::pair<const char*, PentoroRow> pentoro_rows[] = {
      {"     ", PentoroRow::kEmpty}, {" 0", PentoroRow::kZero}, {" 50", PentoroRow::kFifty}};
  int compared = 0;
  for (const auto& faces : EveryRollInOrders()) {
    const FaceCounts counts = CountFaces(faces);
    for (const auto& [cell, pentoro] : pentoro_rows) {
      for (const bool face_box_used : {false, true}) {
        if (face_box_used && !FiveAlikeFace(counts)) continue;
        for (int box = 0; box < kBoxCount; ++box) {
          if (box == kPentoro && pentoro != PentoroRow::kEmpty) continue;
          const int face_box = faces[0] - 1;
          if (face_box_used && box == face_box) continue;
          for (int row = 1; row <= 20; ++row)
            S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
          S().TurnCard[12] = cell;
          Position p;
          p.pentoro = pentoro;
          if (pentoro != PentoroRow::kEmpty) p.used |= 1u << kPentoro;
          if (face_box_used) {
            S().TurnCard[static_cast<std::size_t>(face_box + 1)] = " 0";
            p.used = static_cast<std::uint16_t>(p.used | (1u << face_box));
          }
          for (std::size_t i = 0; i < 5; ++i)
            S().DieValue[i + 1] = static_cast<pentoro::integer>(faces[i]);
          const std::optional<int> game = GameScores(pentoro::BoxCode(box), pentoro::RowOfBox(box));
          const std::optional<int> advisor = BoxPay(Rules::kGame, p, counts, box);
          ASSERT_EQ(game, advisor)
              << "box " << BoxName(box) << ", dice " << faces[0] << faces[1] << faces[2] << faces[3]
              << faces[4] << ", Pentoro row '" << cell << "', face box used " << face_box_used;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 20000);
}

TEST_F(AdvisorPays, UsedBoxIsRefusedAsBoxFull) {
  S().SoundOn = 0;
  for (int row = 1; row <= 20; ++row) S().TurnCard[static_cast<std::size_t>(row)] = EmptyCell;
  S().TurnCard[13] = " 20";
  for (std::size_t i = 1; i <= 5; ++i) S().DieValue[i] = 4;
  EXPECT_EQ(GameScores('C', 13), std::nullopt);
  Position p;
  p.used = 1u << kChance;
  EXPECT_EQ(BoxPay(Rules::kGame, p, CountFaces({4, 4, 4, 4, 4}), kChance), std::nullopt);
}

TEST(AdvisorRules, BonusesAndJoker) {
  const FaceCounts fours = CountFaces({4, 4, 4, 4, 4});
  Position fifty;
  fifty.used = 1u << kPentoro;
  fifty.pentoro = PentoroRow::kFifty;
  Position zero = fifty;
  zero.pentoro = PentoroRow::kZero;
  // The game credits further five alike at the roll, the standard rules at the score.
  EXPECT_EQ(RollBonus(Rules::kGame, fifty, fours), 100);
  EXPECT_EQ(RollBonus(Rules::kGame, zero, fours), 0);
  EXPECT_EQ(ScoreBonus(Rules::kGame, fifty, fours), 0);
  EXPECT_EQ(RollBonus(Rules::kStandard, fifty, fours), 0);
  EXPECT_EQ(ScoreBonus(Rules::kStandard, fifty, fours), 100);
  // Standard forced joker: the Fours box only while it is free, also with the box at 0.
  for (const Position& p : {fifty, zero}) {
    for (int box = 0; box < kBoxCount; ++box) {
      if (box == kPentoro) continue;
      EXPECT_EQ(BoxPay(Rules::kStandard, p, fours, box).has_value(), box == 3) << box;
    }
  }
  // ... then a lower box at full value, and only with every lower box used an upper one at 0.
  Position fours_used = fifty;
  fours_used.used |= 1u << 3;
  EXPECT_EQ(BoxPay(Rules::kStandard, fours_used, fours, kLargeStraight), 40);
  EXPECT_EQ(BoxPay(Rules::kStandard, fours_used, fours, kAces), std::nullopt);
  fours_used.used |= 0x1FC0;
  EXPECT_EQ(BoxPay(Rules::kStandard, fours_used, fours, kAces), 0);
  // Five alike is a full house in the game, not by the standard rules' own pattern.
  EXPECT_EQ(BoxPay(Rules::kGame, Position{}, fours, kFullHouse), 25);
  EXPECT_EQ(BoxPay(Rules::kStandard, Position{}, fours, kFullHouse), 0);
  // The upper bonus is paid by the score that reaches 63, and the total stays capped.
  Position high;
  high.used = 0x1F;
  high.upper = 60;
  int bonus = 0;
  const Position after = After(high, kSixes, 24, &bonus);
  EXPECT_EQ(bonus, 35);
  EXPECT_EQ(after.upper, 63);
  After(after, kChance, 20, &bonus);
  EXPECT_EQ(bonus, 0);
}

// A table whose positions all have the same value, for turns whose future is known.
ValueTable FlatTable(Rules rules) {
  ValueTable table(rules);
  std::fill(table.Values().begin(), table.Values().end(), 0.0f);
  return table;
}

int Roll(std::array<int, 5> faces) { return DiceSets::Get().Index(CountFaces(faces)); }

int Keep(std::initializer_list<int> faces) {
  FaceCounts c{};
  for (const int f : faces) ++c[static_cast<std::size_t>(f)];
  return DiceSets::Get().Index(c);
}

// Only the Pentoro box left: the chance of five alike in three rolls is 2783176 / 6^10 (keep
// the most alike), so the turn is worth 50 times that, by the game's rules without the undo
// and by the standard ones.
TEST(AdvisorSolver, LastBoxPentoro) {
  Position p;
  p.used = static_cast<std::uint16_t>(0x1FFF & ~(1u << kPentoro));
  p.upper = 0;
  for (const Rules rules : {Rules::kGameNoUndo, Rules::kStandard}) {
    const TurnValues t = SolveTurn(FlatTable(rules), p);
    EXPECT_NEAR(t.start, 50.0 * 2783176 / 60466176, 1e-9);
  }
  // The undo of a full re-roll can only add to it.
  EXPECT_GE(SolveTurn(FlatTable(Rules::kGame), p).start, 50.0 * 2783176 / 60466176 - 1e-9);
}

// Only Chance left: 6,6,6,6,1 with no roll left is worth its sum; with one roll left the four
// sixes are kept and the one die thrown (24 + 3.5).
TEST(AdvisorSolver, LastBoxChance) {
  Position p;
  p.used = static_cast<std::uint16_t>(0x1FFF & ~(1u << kChance));
  p.pentoro = PentoroRow::kZero;
  const TurnValues t = SolveTurn(FlatTable(Rules::kGame), p);
  const int r = Roll({6, 6, 6, 6, 1});
  EXPECT_DOUBLE_EQ(t.score[static_cast<std::size_t>(r)], 25);
  EXPECT_DOUBLE_EQ(t.keep_one[static_cast<std::size_t>(Keep({6, 6, 6, 6}))], 27.5);
  EXPECT_DOUBLE_EQ(t.one[static_cast<std::size_t>(r)], 27.5);
}

// Pentoro at 50, the Fours box used and only Chance left, with 4,4,4,4,4 and two rolls left:
// scoring pays 20, but keeping four fours and throwing one die twice pays a sixth of 100 at
// each throw, and the last throw is taken whatever the first gave: 100/6 + (100/6 + 19.5).
TEST(AdvisorSolver, AnotherBonusPentoroBeatsScoring) {
  Position p;
  p.used = static_cast<std::uint16_t>(0x1FFF & ~(1u << kChance));
  p.pentoro = PentoroRow::kFifty;
  p.upper = 63;
  const TurnValues t = SolveTurn(FlatTable(Rules::kGame), p);
  const auto r = static_cast<std::size_t>(Roll({4, 4, 4, 4, 4}));
  EXPECT_DOUBLE_EQ(t.score[r], 20);
  const double one_left = 100.0 / 6 + 19.5;
  EXPECT_NEAR(t.keep_one[static_cast<std::size_t>(Keep({4, 4, 4, 4}))], one_left, 1e-9);
  EXPECT_NEAR(t.keep_two[static_cast<std::size_t>(Keep({4, 4, 4, 4}))], 100.0 / 6 + one_left, 1e-9);
  EXPECT_NEAR(t.two[r], 100.0 / 6 + one_left, 1e-9);
}

// The joker refusal removes the lower boxes from the options of 4,4,4,4,4 while Fours is free.
TEST(AdvisorSolver, JokerRefusalRemovesOptions) {
  Position p;
  p.used = 1u << kPentoro;
  p.pentoro = PentoroRow::kFifty;
  const TurnValues t = SolveTurn(FlatTable(Rules::kGame), p);
  const auto r = static_cast<std::size_t>(Roll({4, 4, 4, 4, 4}));
  for (int box = kThreeOfAKind; box <= kLargeStraight; ++box)
    EXPECT_TRUE(std::isnan(t.box[r][static_cast<std::size_t>(box)])) << BoxName(box);
  EXPECT_DOUBLE_EQ(t.box[r][3], 20);
  EXPECT_DOUBLE_EQ(t.box[r][kAces], 0);
  EXPECT_DOUBLE_EQ(t.box[r][kChance], 20);
  EXPECT_DOUBLE_EQ(t.score[r], 20);
}

// Only Chance left: 6,6,6,6,5 thrown away for 1,1,1,1,2 with one roll left. Taking the throw
// back gives 29 for sure, more than anything the new dice can still make.
TEST(AdvisorSolver, FreeLookWorthTakingBack) {
  Position p;
  p.used = static_cast<std::uint16_t>(0x1FFF & ~(1u << kChance));
  p.pentoro = PentoroRow::kZero;
  const TurnValues t = SolveTurn(FlatTable(Rules::kGame), p);
  const auto before = static_cast<std::size_t>(Roll({6, 6, 6, 6, 5}));
  const auto now = static_cast<std::size_t>(Roll({1, 1, 1, 1, 2}));
  EXPECT_DOUBLE_EQ(t.score[before], 29);
  EXPECT_LT(t.one[now], 29);
  // And the throw itself was worth making: with the old dice in hand it can only gain.
  EXPECT_GT(t.FullReroll(Rules::kGame, static_cast<int>(before), 2), t.one[before]);
  EXPECT_DOUBLE_EQ(t.FullReroll(Rules::kGameNoUndo, static_cast<int>(before), 2),
                   t.keep_two[static_cast<std::size_t>(DiceSets::Get().Empty())]);
}

// A table of made-up values without ties (a fixed pseudo-random sequence).
ValueTable ScrambledTable(Rules rules) {
  ValueTable table(rules);
  std::uint32_t x = 12345;
  for (float& v : table.Values()) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<float>(x >> 8) / 65536.0f / 4;  // 0 to 64
  }
  return table;
}

// The solver's full re-roll with the free look, one merge of the rolls sorted by value, equals
// the plain sum over every roll of TurnValues::FullReroll, for every roll and both numbers of
// rolls left: with many ties (a flat table) and with none, from a start order the sort must
// undo, and whatever the card holds.
TEST(AdvisorSolver, MergedFullRerollEqualsTheSum) {
  Position empty, chance_only, fifty_with_fours_used, upper_partly;
  chance_only.used = static_cast<std::uint16_t>(0x1FFF & ~(1u << kChance));
  chance_only.pentoro = PentoroRow::kZero;
  fifty_with_fours_used.used = (1u << kPentoro) | (1u << 3);
  fifty_with_fours_used.pentoro = PentoroRow::kFifty;
  fifty_with_fours_used.upper = 20;
  upper_partly.used = (1u << kAces) | (1u << 4) | (1u << kFullHouse);
  upper_partly.upper = 23;
  for (const ValueTable& table : {FlatTable(Rules::kGame), ScrambledTable(Rules::kGame)})
    for (const Position& p : {empty, chance_only, fifty_with_fours_used, upper_partly}) {
      ASSERT_TRUE(table.Reachable(p));
      const TurnValues t = SolveTurn(table, p);
      RollOrder by_score, by_one;
      for (int i = 0; i < kRolls; ++i)
        by_score[i] = by_one[i] = static_cast<std::int16_t>(kRolls - 1 - i);
      SortRolls(t.score, by_score);
      SortRolls(t.one, by_one);
      for (int i = 1; i < kRolls; ++i) {
        ASSERT_LE(t.score[by_score[i - 1]], t.score[by_score[i]]);
        ASSERT_LE(t.one[by_one[i - 1]], t.one[by_one[i]]);
      }
      PerRoll<double> one_left, two_left;
      ExpectedMax(t.score, by_score, t.score, by_score, one_left);
      ExpectedMax(t.one, by_one, t.score, by_score, two_left);
      for (int r = 0; r < kRolls; ++r) {
        const double sum_one = t.FullReroll(Rules::kGame, r, 1);
        const double sum_two = t.FullReroll(Rules::kGame, r, 2);
        ASSERT_NEAR(t.roll_bonus_mean + one_left[r], sum_one, 1e-9) << r;
        ASSERT_NEAR(t.roll_bonus_mean + two_left[r], sum_two, 1e-9) << r;
        // And the stages take it among their options.
        ASSERT_GE(t.one[r], sum_one - 1e-9) << r;
        ASSERT_GE(t.two[r], sum_two - 1e-9) << r;
      }
    }
}

TEST(AdvisorSolver, TableHoldsReachablePositionsOnly) {
  const ValueTable table(Rules::kGame);
  Position p;
  p.used = 1u << kAces;
  p.upper = 5;
  EXPECT_TRUE(table.Reachable(p));
  p.upper = 6;
  EXPECT_FALSE(table.Reachable(p)) << "Aces alone never make 6";
  p.upper = 0;
  p.pentoro = PentoroRow::kFifty;
  EXPECT_FALSE(table.Reachable(p)) << "a Pentoro row at 50 is a used box";
  EXPECT_LT(table.Size() * sizeof(float), 4u << 20);
  const std::vector<Position> all = table.Positions();
  ASSERT_EQ(all.size(), table.Size());
  for (std::size_t i = 0; i < all.size(); i += 997)
    EXPECT_EQ(table.Slot(all[i]), static_cast<std::ptrdiff_t>(i));
}

}  // namespace
