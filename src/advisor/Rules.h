// The rules the advisor plays by, as a model small enough to solve exactly.
//
// Between two turns a player's future depends only on
//   - which of the thirteen boxes are used (a scratched box, " 0", is used too),
//   - the upper total, capped at 63 (beyond 63 nothing more depends on it), and
//   - what the Pentoro row holds: empty, 0 or 50 (it decides the bonus and the joker).
// The points already on the card add to the future and change nothing in it. Within a turn
// the faces of the five dice (unordered: which die shows what never matters), the rolls left
// and the faces a full re-roll could be taken back to complete the position.
//
// How the game's rules (Rules::kGame) map onto this model:
//   - Score entry refuses a used box ("Box full"): only free boxes are options.
//   - Upper boxes pay face x count; the upper bonus of 35 is paid by the score that lifts the
//     upper total to 63 or more.
//   - Three and Four of a kind pay the sum of all five dice; Full house 25 for three alike and
//     a pair, and the game's split test also takes five alike as a full house; the straights 30
//     for four faces in a row and 40 for five; Pentoro 50 for five alike; Chance the sum.
//   - The joker: five alike while the Pentoro row holds 50 and the face's upper box is free
//     makes Three and Four of a kind, Full house and both straights refuse ("Illegal move");
//     the face's upper box, the other upper boxes (which pay 0) and Chance stay open. Once the
//     face's upper box is used, the straights take five alike as 30 and 40. With the Pentoro
//     row empty or 0 there is no refusal and no joker (five alike is then no straight).
//   - Bonus Pentoro: every roll that ends with five alike while the Pentoro row holds 50 adds
//     100 at once, whatever box is used afterwards, also a roll that is then taken back. It is
//     a reward of the roll, not of the score, so keeping four alike and throwing one die again
//     can be worth another 100.
//   - The undo of a full re-roll: after a roll that threw all five dice (the second or third),
//     the player may take it back once a turn; the faces before it return and no roll is left.
//     So a full re-roll shows new faces while the old ones stay on hand, and the position after
//     it carries the old faces as a way back. Marking all five dice rolls them too but gives no
//     way back, so it is never better than throwing with none marked; the model leaves it out.
//   - Marking dice, unmarking them and the cancel of marks draw hidden faces the player never
//     sees: they change nothing the player knows, so they are no part of the model.
//   - Undo of a score (before Next) returns to the same dice and rolls: it adds no option.
// Rules::kGameNoUndo is the same without the undo of a full re-roll.
//
// Rules::kStandard are the common published rules, for checking the solver against the known
// optimum: upper bonus 35 at 63; 25, 30 and 40 for full house and straights (five alike is a
// full house only as a joker); 50 for five alike; 100 for each further five alike scored while
// the five-alike box holds 50; and the forced joker: five alike with the five-alike box used
// must go to its upper box while that is free, else to any free lower box at the full value of
// that box, else to any upper box for 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "advisor/DiceSets.h"

namespace pentoro::advisor {

enum class Rules : std::uint8_t { kGame, kGameNoUndo, kStandard };

// Boxes in the order of the card's rows 1..13 (row = box + 1).
enum Box : int {
  kAces = 0,
  kSixes = 5,
  kThreeOfAKind = 6,
  kFourOfAKind = 7,
  kFullHouse = 8,
  kSmallStraight = 9,
  kLargeStraight = 10,
  kPentoro = 11,
  kChance = 12,
};
inline constexpr int kBoxCount = 13;
template <typename T>
using PerBox = Indexed<T, kBoxCount>;  // by box
inline constexpr int kBonusLine = 63;
inline constexpr int kUpperBonus = 35;
inline constexpr int kPentoroBonus = 100;

enum class PentoroRow : std::uint8_t { kEmpty, kZero, kFifty };

// A player's position between turns.
struct Position {
  std::uint16_t used = 0;  // bit b: box b is used
  std::uint8_t upper = 0;  // upper total, capped at 63
  PentoroRow pentoro = PentoroRow::kEmpty;

  bool Used(int box) const { return (used >> box) & 1; }
  int UsedCount() const;
  friend bool operator==(const Position&, const Position&) = default;
};

// The name of a box ("Aces", "Full house", ...).
std::string BoxName(int box);

// What box `box` pays for `dice` in `position` (before any bonus), or nothing when the rules
// refuse the box there. A used box is refused.
std::optional<int> BoxPay(Rules rules, const Position& position, const FaceCounts& dice, int box);
// Extra points of a roll that shows `dice` (the game's Bonus Pentoro).
int RollBonus(Rules rules, const Position& position, const FaceCounts& dice);
// Extra points of scoring `dice` in any box (the standard rules' five-alike bonus).
int ScoreBonus(Rules rules, const Position& position, const FaceCounts& dice);
// The position after scoring `pay` into `box`, and the upper bonus that score earns.
Position After(const Position& position, int box, int pay, int* upper_bonus = nullptr);

}  // namespace pentoro::advisor
