// The decision at hand and the value of every option, for one player at one moment of a turn.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "advisor/Solver.h"

namespace pentoro::advisor {

// What the advisor needs to know of the game at a decision point, in the game's own terms (the
// working card's texts, the dice and the turn's counters).
struct CardView {
  std::string player;                           // the name, six characters
  std::array<std::string, 15> rows{};           // working card rows 1..14 (index 0 unused)
  std::array<int, 6> dice{};                    // the faces the player sees, dice 1..5
  int roll_count = 0;                           // rolls made in this turn, 0..3
  std::optional<std::array<int, 6>> undo_dice;  // the faces a full re-roll can be taken back to
};

// A position within a turn.
struct TurnPosition {
  Position position;
  int points = 0;              // on the card so far, bonuses included
  std::array<int, 5> faces{};  // dice 1..5 (when a roll has been made)
  int rolls_made = 0;          // 0..3
  std::optional<std::array<int, 5>> undo_faces;
  int RollsLeft() const { return 3 - rolls_made; }
};

// The position the card shows, or nothing with a one-line reason when the card and the dice
// do not make a position of the game.
std::optional<TurnPosition> ReadCard(const CardView& view, std::string& why);

struct Option {
  enum class Kind { kRoll, kScore, kUndo } kind = Kind::kRoll;
  std::string action;           // "throw dice 2 and 5 again", "score Sixes (24)", ...
  std::vector<int> throw_dice;  // die numbers 1..5 thrown (kRoll)
  // kRoll of all five dice marked: unlike a roll with none marked, it cannot be taken back.
  bool all_marked = false;
  int box = -1;      // kScore
  int points = 0;    // kScore: what the box would hold
  double value = 0;  // expected final score, the card's points included
};

// Options whose values differ by no more than this are equally good; the best of them is the
// first by kind: scoring, then keeping dice, then throwing all five (the way back kept), then
// taking back the last roll, then throwing all five marked.
inline constexpr double kEqualValues = 1e-6;

// Every legal option at the decision, best first. Throwing all five marked dice is an option of
// its own only where its value differs from the full re-roll's.
std::vector<Option> Advise(const ValueTable& table, const TurnPosition& turn);
// Same, with the turn's values already solved for turn.position.
std::vector<Option> Advise(const ValueTable& table, const TurnValues& values,
                           const TurnPosition& turn);

// The JSON kind name ("roll", "score", "undo").
const char* KindName(Option::Kind kind);

}  // namespace pentoro::advisor
