// The computer's keep and scoring strategy: positions (dice, card, roll, round, memory) set by
// hand, one evaluation, then the dice it marked or the row it wrote.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

using pentoro::EmptyCell;
using Rows = std::map<int, std::string>;

// A remark no strategy step sets, to see whether an evaluation touched PcRemark.
const std::string kUntouched = "-- untouched -";

// On a row both maps hold, the cell from b wins. Cases use this to raise a bonus from " 100" to "
// 200" or to replace one upper cell.
Rows Join(Rows a, const Rows& b) {
  for (const auto& [row, cell] : b) a[row] = cell;
  return a;
}

// Upper sections used in several positions.
const Rows kUpper42 = {{card::Aces, " 2"},  {card::Twos, " 4"},   {card::Threes, " 6"},
                       {card::Fours, " 8"}, {card::Fives, " 10"}, {card::Sixes, " 12"}};
// The lower rows 7..13, with the Pentoro row scratched.
const Rows kLower = {{card::ThreeOfAKind, " 20"},  {card::FourOfAKind, " 24"},
                     {card::FullHouse, " 25"},     {card::SmallStraight, " 30"},
                     {card::LargeStraight, " 40"}, {card::Pentoro, " 0"},
                     {card::Chance, " 22"}};
// Takes row numbers, as in LowerWithout({10, 13}) for Small straight and Chance open. Freeing row
// 12 removes the scratched Pentoro, so that row is open again unless a later Join fills it.
Rows LowerWithout(std::initializer_list<int> free_rows) {
  Rows rows = kLower;
  for (const int row : free_rows) rows.erase(row);
  return rows;
}

// What an evaluation should do: ask for a roll with these marks, or write these rows.
struct Expect {
  const char* marks = nullptr;       // '1' for a die thrown again, '.' for one kept
  Rows written = {};                 // the rows the score changed
  const char* remark = nullptr;      // nullptr: PcRemark left as it was
  int quad_up = 0;                   // QuadUpUsed before
  int quad_up_after = -1;            // and after; -1: unchanged
  const char* face_count = nullptr;  // FaceCount(1..6) afterwards, when given

  // Like the three setters below, this returns a changed copy, so calls can be chained on the
  // result of Rolls or Scores within a case.
  Expect Remark(const char* text) const {
    return With([&](Expect& e) { e.remark = text; });
  }
  Expect QuadUp(int before) const {
    return With([&](Expect& e) { e.quad_up = before; });
  }
  Expect QuadAfter(int after) const {
    return With([&](Expect& e) { e.quad_up_after = after; });
  }
  Expect Counts(const char* counts) const {
    return With([&](Expect& e) { e.face_count = counts; });
  }
  // Copies this expectation, lets the callback alter the copy and returns it; the original stays
  // as it was.
  template <typename F>
  Expect With(F change) const {
    Expect e = *this;
    change(e);
    return e;
  }
};
Expect Rolls(const char* marks) { return Expect{.marks = marks}; }
// Leaves marks null, which is how Check tells an expected score from an expected roll.
Expect Scores(Rows written) { return Expect{.written = std::move(written)}; }

// One position and its outcome. Rows not listed in used are emptied by Load, so a case never
// inherits cells from the one before it.
struct Case {
  const char* what;
  const char* dice;  // faces in die order
  Rows used;         // every other row of 1..14 is empty
  int roll;
  int round;
  Expect expect = {};
};

class ComputerStrategy : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    S().ColorDisplay = 1;
    G().SetUpDisplay();
    S().PlayerCount = 1;
    S().ScoreCard[1][card::Name] = pentoro::PcName;
    // With remarks on, the face evaluation would put a random text in PcRemark and the exact
    // comparison in Check could not hold.
    S().MessagesOn = 0;  // no random remark in the face evaluation
  }

  void Load(const Case& c) {
    for (int row = card::Aces; row <= card::LastRow; ++row) Card(row) = EmptyCell;
    for (const auto& [row, cell] : c.used) Card(row) = cell;
    // Must follow the cells: cases that turn on the upper total, such as 51 + 12 = 63, need it
    // worked out from this card.
    G().UpdateTotals();
    for (int i = 1; i <= 5; ++i) {
      S().DieValue[static_cast<std::size_t>(i)] =
          static_cast<pentoro::integer>(c.dice[i - 1] - '0');
      S().DiscardMark[static_cast<std::size_t>(i)] = 0;
    }
    S().DiscardMark[0] = 0;
    S().RollCount = static_cast<pentoro::single>(c.roll);
    S().RoundNumber = static_cast<pentoro::single>(c.round);
    // The starting memory comes from the expectation, because Check compares QuadUpUsed with the
    // same figure when no other is given.
    S().QuadUpUsed = static_cast<pentoro::single>(c.expect.quad_up);
    S().PcRemark = kUntouched;
    // Cleared so that the key seen afterwards was set by this evaluation and not by an earlier
    // case.
    S().CommandKey = "";
    S().ScoreDone = 0;
    S().PcPlaying = 1;  // as the computer's turn sets it
  }

  std::string& Card(int row) { return S().TurnCard[static_cast<std::size_t>(row)]; }

  std::string Marks() {
    std::string marks;
    for (std::size_t i = 1; i <= 5; ++i) marks += S().DiscardMark[i] == 1 ? '1' : '.';
    return marks;
  }

  // Loads the position, evaluates it and checks every expectation of the case.
  void Check(const Case& c) {
    Load(c);
    // Taken after Load, so it holds the position with its totals. Rows are compared with it to
    // find cells the evaluation should have left alone.
    std::array<std::string, 21> before{};
    for (int row = card::Aces; row <= card::LastRow; ++row)
      before[static_cast<std::size_t>(row)] = Card(row);
    G().PcEvaluate();
    SCOPED_TRACE(c.what);
    if (c.expect.marks != nullptr) {
      // A capital R asks for another roll with marks; the request before the first roll is a small
      // r.
      EXPECT_EQ(S().CommandKey, "R");
      EXPECT_EQ(S().ScoreDone, 0);
      EXPECT_EQ(Marks(), c.expect.marks);
      // Element 0 says whether any die is marked: 1 for "....1", 0 when all five are kept.
      EXPECT_EQ(S().DiscardMark[0], Marks().find('1') != std::string::npos ? 1 : 0);
      // Marked once: the face shown before the mark is the die's face in the position.
      for (std::size_t i = 1; i <= 5; ++i)
        if (S().DiscardMark[i] == 1) {
          EXPECT_EQ(S().ShownValue[i], c.dice[i - 1] - '0') << "die " << i;
        }
      // The strategy may try a score in a row while it decides. When it ends by rolling, every
      // cell must read as it did before, totals included.
      for (int row = card::Aces; row <= card::LastRow; ++row)
        EXPECT_EQ(Card(row), before[static_cast<std::size_t>(row)]) << "row " << row;
    } else {
      EXPECT_EQ(S().ScoreDone, 1);
      EXPECT_EQ(Marks(), ".....");
      // A row listed in written must hold the new text and every other row its old one, so a score
      // in a second row fails the case. The comparison is by text, blanks included.
      for (int row = card::Aces; row <= card::BonusPentoro; ++row) {
        const auto it = c.expect.written.find(row);
        EXPECT_EQ(Card(row),
                  it != c.expect.written.end() ? it->second : before[static_cast<std::size_t>(row)])
            << "row " << row;
      }
      // The totals are up to date.
      std::array<std::string, 21> totals{};
      for (int row = card::LowerTotal; row <= card::SubTotal; ++row)
        totals[static_cast<std::size_t>(row)] = Card(row);
      // Working the totals out again must change nothing. If the evaluation wrote a score without
      // updating them, the saved texts would differ from the new ones.
      G().UpdateTotals();
      for (int row = card::LowerTotal; row <= card::SubTotal; ++row)
        EXPECT_EQ(Card(row), totals[static_cast<std::size_t>(row)]) << "row " << row;
    }
    EXPECT_EQ(S().PcRemark, c.expect.remark != nullptr ? c.expect.remark : kUntouched);
    EXPECT_EQ(S().QuadUpUsed,
              c.expect.quad_up_after >= 0 ? c.expect.quad_up_after : c.expect.quad_up);
    // Holds after every evaluation, whether it ended in a roll or a score.
    EXPECT_EQ(S().TrackRuns, 0);
    if (c.expect.face_count != nullptr) {
      // Builds one digit for each face from 1 to 6. "020020" means two twos and two fives; a die
      // showing 1 is missing from it when the Aces row is used.
      std::string counts;
      for (std::size_t f = 1; f <= 6; ++f)
        counts += static_cast<char>('0' + static_cast<int>(S().FaceCount[f]));
      EXPECT_EQ(counts, c.expect.face_count);
    }
  }

  void CheckAll(const std::vector<Case>& cases) {
    // Twice, with the random source moved on in between: the faces drawn for marked dice
    // differ, the decisions must not.
    for (int pass = 0; pass < 2; ++pass) {
      for (const Case& c : cases) Check(c);
      // Moves the random sequence on by seven numbers, so the second pass draws from another place
      // in it.
      for (int i = 0; i < 7; ++i) Pc().Rnd();
    }
  }
};

// The dice show five threes, yet nothing is scored or marked: with RollCount 0 the evaluation only
// sets the key for the first roll, whatever the dice hold.
TEST_F(ComputerStrategy, FirstEvaluationOnlyAsksForTheRoll) {
  Case c{"before the first roll", "33333", {}, 0, 1};
  Load(c);
  S().TurnCard[card::Pentoro] = EmptyCell;
  G().PcEvaluate();
  EXPECT_EQ(S().CommandKey, "r");
  EXPECT_EQ(S().ScoreDone, 0);
  EXPECT_EQ(Marks(), ".....");
  EXPECT_EQ(Card(card::Pentoro), EmptyCell);
  EXPECT_EQ(S().PcRemark, kUntouched);
}

TEST_F(ComputerStrategy, FiveOfAKind) {
  // The card with the first Pentoro scored and one bonus noted. The bonus row already counts the
  // five alike in hand: 200 stands with the second further one. Check expects the evaluation to
  // leave that row as it is.
  const Rows further = {{card::Pentoro, " 50"}, {card::BonusPentoro, " 100"}};
  // The cases close one row after another to show the order for a further five alike: its upper
  // row, Large straight, Full house, Four of a kind, Small straight, Three of a kind, then a zero
  // in the lowest free upper row. That zero goes to the Twos although Chance is open; Chance is
  // used only when nothing else is left. The two kinds take the sum, 5 x 3 = 15, while the
  // straights and the full house take their fixed 40, 30 and 25. The remark changes at bonuses of
  // 200 and 300 and is back to the usual one at 400.
  CheckAll({
      {"first five alike go to Pentoro",
       "33333",
       {},
       1,
       1,
       Scores({{card::Pentoro, " 50"}}).Remark("  PENTORO !!! ")},
      {"a further one to its free upper row", "33333", further, 2, 5,
       Scores({{card::Threes, " 15"}}).Remark(" GOT YA NOW ! ")},
      {"then Large straight", "33333", Join(further, {{card::Threes, " 9"}}), 1, 5,
       Scores({{card::LargeStraight, " 40"}}).Remark(" GOT YA NOW ! ")},
      {"then Full house; the second further one", "33333",
       Join(further,
            {{card::Threes, " 9"}, {card::LargeStraight, " 40"}, {card::BonusPentoro, " 200"}}),
       1, 6, Scores({{card::FullHouse, " 25"}}).Remark(" AWESOME GAME ")},
      {"then Four of a kind; the third", "33333",
       Join(further, {{card::Threes, " 9"},
                      {card::LargeStraight, " 40"},
                      {card::FullHouse, " 25"},
                      {card::BonusPentoro, " 300"}}),
       1, 7, Scores({{card::FourOfAKind, " 15"}}).Remark("I'm speechless")},
      {"then Small straight; the fourth", "33333",
       Join(further, {{card::Threes, " 9"},
                      {card::LargeStraight, " 40"},
                      {card::FullHouse, " 25"},
                      {card::FourOfAKind, " 18"},
                      {card::BonusPentoro, " 400"}}),
       3, 8, Scores({{card::SmallStraight, " 30"}}).Remark(" GOT YA NOW ! ")},
      {"then Three of a kind", "33333",
       Join(further, {{card::Threes, " 9"},
                      {card::LargeStraight, " 40"},
                      {card::FullHouse, " 25"},
                      {card::FourOfAKind, " 18"},
                      {card::SmallStraight, " 30"}}),
       1, 9, Scores({{card::ThreeOfAKind, " 15"}}).Remark(" GOT YA NOW ! ")},
      {"then a zero in the first free upper row", "33333",
       Join(Join(further, LowerWithout({12, 13})),
            {{card::Aces, " 3"}, {card::Threes, " 9"}, {card::Fives, " 10"}}),
       1, 11, Scores({{card::Twos, " 0"}}).Remark(" GOT YA NOW ! ")},
      {"with only Chance open, Chance takes the sum", "44444",
       Join(Join(kUpper42, LowerWithout({12, 13})), further), 1, 13,
       Scores({{card::Chance, " 20"}}).Remark(" GOT YA NOW ! ")},
      {"no five alike: Pentoro's 50 is put back, the four kept",
       "22226",
       {{card::Pentoro, " 50"}},
       1,
       2,
       Rolls("....1")},
      {"Pentoro scratched: five alike are a full house",
       "44444",
       {{card::Pentoro, " 0"}},
       1,
       2,
       Scores({{card::FullHouse, " 25"}}).Remark("  Full house  ")},
  });
}

TEST_F(ComputerStrategy, StraightsAndFullHouse) {
  // Only Large straight and Chance are open, which fits round 12 and leaves the straight as the
  // one combination to play for.
  const Rows plan_card = Join(kUpper42, LowerWithout({11, 13}));  // Large straight free
  // Dice are marked by position. In 2,3,4,5,5 the first 5, die 4, is thrown and the last one kept.
  // In 1,2,3,5,5 the plan also keeps one 5, since a 4 would complete 1 to 5. The cases with a held
  // 40 or 0 give the same marks, and Check makes sure the Large straight cell still has its old
  // text. With 1,2,3,4,6 the run is kept while Small is free, or late in the game; in round 5 with
  // Small used, only the 1 is kept.
  CheckAll({
      {"first roll 2,3,4,5,5: the run of four kept, one 5 thrown",
       "23455",
       {},
       1,
       1,
       Rolls("...1.")},
      {"third roll 2,3,4,5,5: small straight",
       "23455",
       {},
       3,
       1,
       Scores({{card::SmallStraight, " 30"}}).Remark(" A small one  ")},
      {"large straight scored at once",
       "53421",
       {},
       1,
       1,
       Scores({{card::LargeStraight, " 40"}}).Remark(" A large one  ")},
      {"run from 1, Small used, round 5: no straight keep, the face keep",
       "12346",
       {{card::SmallStraight, " 30"}},
       2,
       5,
       Rolls(".1111").Remark("Need it up top")},
      {"run from 1, Small free: the run kept", "12346", {}, 2, 5, Rolls("....1")},
      {"run from 1, Small used, round 12: the run kept", "12346",
       Join(kUpper42, {{card::SmallStraight, " 30"},
                       {card::ThreeOfAKind, " 17"},
                       {card::FourOfAKind, " 0"},
                       {card::FullHouse, " 0"}}),
       2, 12, Rolls("....1")},
      {"straight plan 1,2,3,5,5: the 5 two above the run is kept once", "12355", plan_card, 1, 12,
       Rolls("...1.")},
      {"straight plan keeps a held 40", "12355",
       Join(kUpper42, Join(LowerWithout({10, 13}), {{card::LargeStraight, " 40"}})), 2, 12,
       Rolls("...1.")},
      {"straight plan keeps a held 0", "12355",
       Join(kUpper42, Join(LowerWithout({10, 13}), {{card::LargeStraight, " 0"}})), 2, 12,
       Rolls("...1.")},
      {"straight plan with no two consecutive throws all", "13551", plan_card, 1, 12,
       Rolls("11111")},
      {"full-house plan throws the single", "22556", Join(kUpper42, LowerWithout({9, 13})), 1, 12,
       Rolls("....1")},
      {"full-house plan throws both singles", "33314", Join(kUpper42, LowerWithout({9, 13})), 2, 12,
       Rolls("...11")},
  });
}

TEST_F(ComputerStrategy, FoursAndThrees) {
  // Upper total 40 with Fives free; 39 with Fours free; 39 with Sixes free.
  const Rows fives_free = {{card::Aces, " 2"},
                           {card::Twos, " 6"},
                           {card::Threes, " 9"},
                           {card::Fours, " 8"},
                           {card::Sixes, " 15"}};
  // Four fours bring 39 to 55, short of the bonus at 63, so the round decides where they go.
  const Rows fours_free = {{card::Aces, " 2"},
                           {card::Twos, " 6"},
                           {card::Threes, " 9"},
                           {card::Fives, " 10"},
                           {card::Sixes, " 12"}};
  // Four sixes bring 39 to exactly 63, so the bonus decides and neither the round nor QuadUpUsed
  // matters.
  const Rows sixes_free = {{card::Aces, " 2"},
                           {card::Twos, " 6"},
                           {card::Threes, " 9"},
                           {card::Fours, " 12"},
                           {card::Fives, " 10"}};
  // Upper total 51 and 52 with Fours free.
  const Rows fours_51 = {{card::Aces, " 3"},
                         {card::Twos, " 6"},
                         {card::Threes, " 9"},
                         {card::Fives, " 15"},
                         {card::Sixes, " 18"}};
  // One more point in the Aces: three fours now make 64 instead of 63, which in round 12 sends
  // them to Three of a kind.
  const Rows fours_52 = Join(fours_51, {{card::Aces, " 4"}});
  // Twos is the free row. The total is 37, so four twos reach only 45, and they still go up top.
  const Rows low_upper = {{card::Aces, " 1"},
                          {card::Threes, " 6"},
                          {card::Fours, " 8"},
                          {card::Fives, " 10"},
                          {card::Sixes, " 12"}};
  // Several cases come in pairs that differ in one thing. Four fives go up top in round 9 and set
  // QuadUpUsed; in round 10, or with QuadUpUsed already 1, they score 5 x 4 + 1 = 21 as Four of a
  // kind. Four fours switch one round later, at 11, and leave QuadUpUsed alone. Three fours go up
  // top in round 10 even when they pass 63, but in round 12 only the total of exactly 63 sends
  // them there. Three sixes in round 10 already score 18 + 1 + 2 = 21 as Three of a kind.
  CheckAll({
      {"first roll 4,4,4,4,2: the four kept", "44442", {}, 1, 1, Rolls("....1")},
      {"three kept after the four's trial found none",
       "25551",
       {},
       1,
       1,
       Rolls("1...1").Remark(" Extra up top ")},
      {"Four of a kind used with a score: the three is kept, the row stays",
       "33331",
       {{card::FourOfAKind, " 24"}},
       1,
       3,
       Rolls("....1")},
      {"Three of a kind used with a score: the row stays",
       "44426",
       {{card::ThreeOfAKind, " 20"}},
       1,
       3,
       Rolls("...11").Remark(" Extra up top ")},
      {"third roll 2,2,2,2,6: fours below 4 go up top", "22226", Join(low_upper, LowerWithout({8})),
       3, 12, Scores({{card::Twos, " 8"}}).Remark(" Extra up top ")},
      {"four fives up top before round 10", "55551", Join(fives_free, LowerWithout({8})), 3, 9,
       Scores({{card::Fives, " 20"}}).Remark(" Extra up top ").QuadAfter(1)},
      {"four fives in round 10 are a Four of a kind", "55551", Join(fives_free, LowerWithout({8})),
       3, 10, Scores({{card::FourOfAKind, " 21"}}).Remark("Four of a kind")},
      {"four fives once fives or sixes went up top", "55551", Join(fives_free, LowerWithout({8})),
       3, 9, Scores({{card::FourOfAKind, " 21"}}).Remark("Four of a kind").QuadUp(1)},
      {"four sixes that reach the bonus go up top in any round", "66663",
       Join(sixes_free, LowerWithout({8})), 3, 12,
       Scores({{card::Sixes, " 24"}}).Remark(" Extra up top ").QuadUp(1)},
      {"four fours up top before round 11, memory untouched", "44442",
       Join(fours_free, LowerWithout({8})), 3, 10,
       Scores({{card::Fours, " 16"}}).Remark(" Extra up top ")},
      {"four fours in round 11", "44442", Join(fours_free, LowerWithout({8})), 3, 11,
       Scores({{card::FourOfAKind, " 18"}}).Remark("Four of a kind")},
      {"three fours reaching exactly 63 go up top in round 12", "44412",
       Join(fours_51, LowerWithout({7})), 3, 12,
       Scores({{card::Fours, " 12"}}).Remark("Need it up top")},
      {"three fours past 63 in round 12 are a Three of a kind", "44412",
       Join(fours_52, LowerWithout({7})), 3, 12,
       Scores({{card::ThreeOfAKind, " 15"}}).Remark("There's three ")},
      {"three fours in round 10 go up top", "44412", Join(fours_52, LowerWithout({7})), 3, 10,
       Scores({{card::Fours, " 12"}}).Remark("Need it up top")},
      {"three sixes in round 10 are a Three of a kind", "66612",
       Join(sixes_free, LowerWithout({7})), 3, 10,
       Scores({{card::ThreeOfAKind, " 21"}}).Remark("There's three ")},
  });
}

TEST_F(ComputerStrategy, FaceEvaluationAndKeeps) {
  // Pentoro and Chance are left out; the case that uses this card adds a scored Pentoro itself.
  const Rows lower_done = {{card::ThreeOfAKind, " 20"},
                           {card::FourOfAKind, " 0"},
                           {card::FullHouse, " 25"},
                           {card::SmallStraight, " 30"},
                           {card::LargeStraight, " 40"}};
  // Fives and both kinds are used, so three fives can only still serve a Pentoro.
  const Rows kinds_used = {
      {card::Fives, " 15"}, {card::ThreeOfAKind, " 20"}, {card::FourOfAKind, " 24"}};
  // Equal counts are settled by the roll: with 2,2,5,5,1 the first roll keeps the fives and the
  // second the twos. The same rule shows with 5,5,5,2,1 once the fives are given up: the first
  // roll keeps the 2, the second the 1. The fives are held only on the first roll and only while
  // Pentoro is open. With 6,6,6,1,1 both faces are used up top and every die goes. For Chance in
  // the last round, 6 and 5 stay and 2, 1 and 3 are thrown.
  CheckAll({
      {"second roll 2,2,5,5,1: the lower free face",
       "22551",
       {{card::Aces, " 1"},
        {card::FullHouse, " 25"},
        {card::SmallStraight, " 30"},
        {card::LargeStraight, " 40"}},
       2,
       5,
       Rolls("..111").Remark("Need it up top").Counts("020020")},
      {"first roll 2,2,5,5,1: ties go to the higher face",
       "22551",
       {{card::Aces, " 1"},
        {card::FullHouse, " 25"},
        {card::SmallStraight, " 30"},
        {card::LargeStraight, " 40"}},
       1,
       5,
       Rolls("11..1").Remark("Need it up top").Counts("020020")},
      {"first roll: three of a used face kept for the kinds", "55521", kinds_used, 1, 4,
       Rolls("...11")},
      {"second roll: three of a used face no longer", "55521", kinds_used, 2, 4, Rolls("1111.")},
      {"Pentoro scratched: no protection", "55521", Join(kinds_used, {{card::Pentoro, " 0"}}), 1, 4,
       Rolls("111.1")},
      {"nothing worth keeping on a used face: every die thrown", "66611",
       Join(lower_done, {{card::Aces, " 2"}, {card::Sixes, " 12"}, {card::Pentoro, " 50"}}), 1, 8,
       Rolls("11111")},
      {"last round, Chance open: the low dice thrown", "62513", Join(kUpper42, LowerWithout({13})),
       1, 13, Rolls(".1.11")},
      {"five alike with rolls left go up top at once",
       "66666",
       {{card::ThreeOfAKind, " 20"},
        {card::FourOfAKind, " 24"},
        {card::FullHouse, " 25"},
        {card::Pentoro, " 0"}},
       1,
       5,
       Scores({{card::Sixes, " 30"}})},
  });
}

TEST_F(ComputerStrategy, ThirdRollAndSacrifice) {
  // The total is 50 with Sixes free, so three sixes would give 68 and the bonus, while two would
  // stop at 62.
  const Rows upper_50 = {{card::Aces, " 3"},
                         {card::Twos, " 6"},
                         {card::Threes, " 9"},
                         {card::Fours, " 12"},
                         {card::Fives, " 20"}};
  // The third roll must end in a score. Two sixes on 51 make 63 and are taken; without such a gain
  // a pair may give way to Chance or to a low upper row. In the case with Fours last, the upper
  // total is 20, and even five fours would reach only 40, so that row takes the zero. With
  // upper_50 the single six is not written while Large straight can be scratched instead; once all
  // lower rows are used, it scores 6. With Sixes already at 0, the zero goes to a lower row, Full
  // house before Small straight.
  CheckAll({
      {"the bonus first: 51 + 2 x 6", "66123",
       Join({{card::Twos, " 8"}, {card::Threes, " 12"}, {card::Fours, " 16"}, {card::Fives, " 15"}},
            LowerWithout({13})),
       3, 11, Scores({{card::Sixes, " 12"}})},
      {"a poor high face, high sum: Chance", "66554",
       Join({{card::Aces, " 2"}, {card::Twos, " 4"}, {card::Threes, " 6"}}, LowerWithout({13})), 3,
       10, Scores({{card::Chance, " 26"}})},
      {"a poor high face, low sum: Chance", "55123",
       Join({{card::Aces, " 1"},
             {card::Twos, " 2"},
             {card::Threes, " 3"},
             {card::Fours, " 4"},
             {card::Sixes, " 6"}},
            LowerWithout({13})),
       3, 12, Scores({{card::Chance, " 16"}})},
      {"6,6,3,2,1: the pair of sixes gives way to the Aces", "66321",
       Join({{card::Fours, " 0"}, {card::Fives, " 20"}}, LowerWithout({13})), 3, 9,
       Scores({{card::Aces, " 1"}})},
      {"a pair of threes gives way to a zero in the Aces", "33256",
       Join({{card::Twos, " 4"}, {card::Fours, " 8"}, {card::Fives, " 10"}, {card::Sixes, " 12"}},
            kLower),
       3, 12, Scores({{card::Aces, " 0"}})},
      {"nothing worth anything in round 9: Pentoro scratched", "55665",
       Join({{card::Fives, " 15"}, {card::Sixes, " 18"}}, LowerWithout({12})), 3, 9,
       Scores({{card::Pentoro, " 0"}})},
      {"the same in round 8 with Small open: a zero in the Aces", "55665",
       Join({{card::Fives, " 15"}, {card::Sixes, " 18"}}, LowerWithout({10, 12})), 3, 8,
       Scores({{card::Aces, " 0"}})},
      {"the last upper row with the bonus out of reach takes a zero", "11256",
       Join({{card::Aces, " 2"},
             {card::Twos, " 4"},
             {card::Threes, " 3"},
             {card::Fives, " 5"},
             {card::Sixes, " 6"}},
            LowerWithout({11})),
       3, 12, Scores({{card::Fours, " 0"}})},
      {"Sixes kept open for the bonus: Large straight scratched", "62241",
       Join(upper_50, LowerWithout({11})), 3, 12, Scores({{card::LargeStraight, " 0"}})},
      {"sacrifice: Full house before Small straight", "11246",
       Join(Join(upper_50, {{card::Sixes, " 0"}}), LowerWithout({9, 10})), 3, 12,
       Scores({{card::FullHouse, " 0"}})},
      {"sacrifice: Small straight once Four of a kind and Full house are used", "11246",
       Join(Join(upper_50, {{card::Sixes, " 0"}}), LowerWithout({7, 10})), 3, 12,
       Scores({{card::SmallStraight, " 0"}}).Remark("Need it up top")},
      {"sacrifice: the last upper row when every lower row is used", "62241",
       Join(upper_50, kLower), 3, 13, Scores({{card::Sixes, " 6"}})},
  });
}

TEST_F(ComputerStrategy, RunOutputsOfTheStraightPlan) {
  Check({"straight plan 1,2,3,5,5", "12355", Join(kUpper42, LowerWithout({11, 13})), 1, 12,
         Rolls("...1.")});
  // The run is 1,2,3; the 5 that the plan also keeps does not belong to it.
  EXPECT_EQ(S().BestRunStart, 1);
  EXPECT_EQ(S().FourRunStart, 1);  // the window's start
  EXPECT_EQ(S().BestRunMark, 3);   // preset again once the plan is over
  EXPECT_EQ(S().LargeHeld40, 0);
  EXPECT_EQ(S().LargeHeldZero, 0);
  Check({"run of four 2,3,4,5", "23455", {}, 1, 1, Rolls("...1.")});
  // The run is now 2,3,4,5. Load does not reset these fields, so the change from 1 to 2 shows that
  // this evaluation wrote the value.
  EXPECT_EQ(S().FourRunStart, 2);
  EXPECT_EQ(S().BestRunMark, 3);
  EXPECT_EQ(S().CodeKey, "L");
}

TEST_F(ComputerStrategy, PaddedCellsReadByValue) {
  // Display code pads short cells with blanks; a padded " 0" is still a scratched row and a
  // padded " 50" still a Pentoro.
  CheckAll({
      {"padded 50 in Pentoro: a further five alike",
       "55555",
       {{card::Pentoro, " 50  "}, {card::BonusPentoro, " 100 "}},
       2,
       4,
       Scores({{card::Fives, " 25"}, {card::Pentoro, " 50"}}).Remark(" GOT YA NOW ! ")},
      {"padded 0 in Pentoro: five alike are a full house",
       "55555",
       {{card::Pentoro, " 0   "}},
       2,
       4,
       Scores({{card::FullHouse, " 25"}}).Remark("  Full house  ")},
  });
}

}  // namespace
