// The scoring routines of the thirteen boxes. They read the dice, write one row of the working
// card and never show anything; the caller decides whether a box may be used.
#include "game/Game.h"

namespace pentoro {

namespace {

// Scores the five dice in s_.DieValue[1] to [5], each routine storing its result as text, with "
// 0" for a miss. Several routines also leave facts about the dice in s_, such as TripleFace,
// QuadFace and the run marks. When PcPlaying is not 1, a further five of a kind after a scored 50
// is restricted: JokerRefused checks this for three boxes and ScoreStraight repeats the test
// itself. A refusal sets IllegalMove, which EnterScore reads and clears.
bool IsCode(const text& key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper + ('a' - 'A'));
}

}  // namespace

bool Game::FiveAlike() const {
  const auto& d = s_.DieValue;
  return d[1] == d[2] && d[1] == d[3] && d[1] == d[4] && d[1] == d[5];
}

int Game::DiceSum() const {
  int sum = 0;
  for (int i = 1; i <= 5; ++i) sum += s_.DieValue[static_cast<std::size_t>(i)];
  return sum;
}

// True means the caller must return without writing its cell. With 50 in the Pentoro box, five 4s
// are refused while Fours is empty and accepted once it is filled.
bool Game::JokerRefused() {
  if (s_.PcPlaying == 1 || !FiveAlike() || RowValue(card::Pentoro) != 50 || RowEmpty(card::Pentoro))
    return false;
  if (!RowEmpty(card::UpperRow(s_.DieValue[1]))) return false;
  s_.IllegalMove = 1;
  s_.ScoreDone = 0;
  return true;
}

// For a human, an invalid face or a filled box leaves UpperScore as it was. The range test comes
// first, so UpperRow gets only faces 1 to 6. Three 4s give 12.
void Game::CountUpperFace() {
  const int face = static_cast<int>(s_.UpperFace);
  if (s_.PcPlaying == 1 || (face >= 1 && face <= 6 && RowEmpty(card::UpperRow(face)))) {
    int count = 0;
    for (int i = 1; i <= 5; ++i) count += s_.DieValue[static_cast<std::size_t>(i)] == face;
    s_.UpperScore = static_cast<single>(face * count);
  }
}

void Game::ScoreThreeOfAKind() {
  const auto& d = s_.DieValue;
  auto alike = [&](int a, int b, int c) {
    return d[static_cast<std::size_t>(a)] == d[static_cast<std::size_t>(b)] &&
           d[static_cast<std::size_t>(a)] == d[static_cast<std::size_t>(c)];
  };
  int found = 0;
  // The ten possible triples are tried in groups by their lowest die, so that die's value is the
  // face to record.
  for (const auto& t : {std::array{1, 2, 3}, std::array{1, 2, 4}, std::array{1, 2, 5},
                        std::array{1, 3, 4}, std::array{1, 3, 5}, std::array{1, 4, 5}})
    if (alike(t[0], t[1], t[2])) found = 1;
  if (found == 1) s_.TripleFace = d[1];
  for (const auto& t : {std::array{2, 3, 4}, std::array{2, 3, 5}, std::array{2, 4, 5}})
    if (alike(t[0], t[1], t[2])) found = 1;
  // Only a TripleFace of 0 is filled here, so a value left from before survives unless die 1 is in
  // the triple.
  if (found == 1 && s_.TripleFace == 0) s_.TripleFace = d[2];
  if (alike(3, 4, 5)) found = 1;
  if (found == 1 && s_.TripleFace == 0) s_.TripleFace = d[3];
  if (JokerRefused()) return;
  s_.TurnCard[card::ThreeOfAKind] = found == 1 ? NumberText(DiceSum()) : " 0";
}

void Game::ScoreFourOfAKind() {
  const auto& d = s_.DieValue;
  auto alike = [&](int a, int b, int c, int e) {
    const auto v = d[static_cast<std::size_t>(a)];
    return v == d[static_cast<std::size_t>(b)] && v == d[static_cast<std::size_t>(c)] &&
           v == d[static_cast<std::size_t>(e)];
  };
  int found = 0;
  if (alike(1, 2, 3, 4) || alike(1, 2, 3, 5) || alike(1, 2, 4, 5) || alike(1, 3, 4, 5)) found = 1;
  // Unlike in ScoreThreeOfAKind, the refusal comes before the face is recorded, so a refused call
  // leaves QuadFace alone.
  if (JokerRefused()) return;
  if (found == 1 && s_.QuadFace == 0) s_.QuadFace = d[1];
  if (alike(2, 3, 4, 5)) found = 1;
  if (found == 1 && s_.QuadFace == 0) s_.QuadFace = d[2];
  s_.TurnCard[card::FourOfAKind] = found == 1 ? NumberText(DiceSum()) : " 0";
}

void Game::ScoreFullHouse() {
  // Each split lists three dice, then the other two. Dice 2, 5, 2, 5, 5 match {2, 4, 5, 1, 3}. The
  // two faces need not differ, so five alike match as well.
  constexpr int kSplits[10][5] = {
      {1, 2, 3, 4, 5}, {1, 2, 4, 3, 5}, {1, 2, 5, 3, 4}, {1, 3, 4, 2, 5}, {1, 3, 5, 2, 4},
      {1, 4, 5, 2, 3}, {2, 3, 4, 1, 5}, {2, 3, 5, 1, 4}, {2, 4, 5, 1, 3}, {3, 4, 5, 1, 2}};
  auto die = [&](int i) { return s_.DieValue[static_cast<std::size_t>(i)]; };
  bool matched = false;
  for (const auto& split : kSplits)
    if (die(split[0]) == die(split[1]) && die(split[0]) == die(split[2]) &&
        die(split[3]) == die(split[4]))
      matched = true;
  if (JokerRefused()) return;
  s_.TurnCard[card::FullHouse] = matched ? " 25" : " 0";
}

void Game::ScoreStraight() {
  const bool small_code = IsCode(s_.CodeKey, 'S'), large_code = IsCode(s_.CodeKey, 'L');
  int small = 0, large = 0;
  // Each die is tried as the low end of a run, and every match restarts the search at die 1, so
  // the order of the dice does not matter. Dice 3, 1, 4, 2, 6 with start 1 find 2, 3 and 4, which
  // makes run 4.
  for (int a = 1; a <= 5; ++a) {
    const int start = s_.DieValue[static_cast<std::size_t>(a)];
    int run = 1;
    for (int e = 1; e <= 5;) {
      const bool match = s_.DieValue[static_cast<std::size_t>(e)] == start + run;
      if (match) ++run;
      if (small_code && run == 4) small = 1;
      if (run == 4) s_.FourRunStart = static_cast<single>(start);
      // BestRunMark holds the run length less one. Only a longer run replaces it, so on a tie the
      // earlier start stays.
      if (s_.TrackRuns == 1 && static_cast<single>(run) > s_.BestRunMark + 1) {
        s_.BestRunStart = static_cast<single>(start);
        s_.BestRunMark = static_cast<single>(run - 1);
      }
      if (large_code && run == 5) large = 1;
      e = match ? 1 : e + 1;
    }
  }
  // Five alike never form a run, so once their upper box is filled they are accepted here as the
  // straight that was asked for.
  if (s_.PcPlaying != 1 && FiveAlike() && RowValue(card::Pentoro) == 50 &&
      !RowEmpty(card::Pentoro)) {
    if (RowEmpty(card::UpperRow(s_.DieValue[1]))) {
      s_.IllegalMove = 1;
      s_.ScoreDone = 0;
      return;
    }
    if (large_code) large = 1;
    if (small_code) small = 1;
  }
  // Only the box named by the code key is written; with any other key both cells stay as they are.
  if (large_code && large == 0) s_.TurnCard[card::LargeStraight] = " 0";
  if (small_code && small == 0) s_.TurnCard[card::SmallStraight] = " 0";
  if (large == 1) {
    s_.TurnCard[card::LargeStraight] = " 40";
  } else if (small == 1) {
    s_.TurnCard[card::SmallStraight] = " 30";
  }
}

void Game::ScorePentoro() { s_.TurnCard[card::Pentoro] = FiveAlike() ? " 50" : " 0"; }

void Game::ScoreChance() { s_.TurnCard[card::Chance] = NumberText(DiceSum()); }

}  // namespace pentoro
