// Optimal solitaire play: the expected points still to come from every position between turns
// (the value table), found by dynamic programming backwards over the number of used boxes, and
// the values inside one turn, worked out from the table when they are asked for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "advisor/DiceSets.h"
#include "advisor/Rules.h"

namespace pentoro::advisor {

// The expected future points of every reachable position between turns, in single precision.
// Only positions that a game can reach are stored: the upper total must be one the used upper
// boxes can add up to, and the Pentoro row can hold 0 or 50 only once it is used.
class ValueTable {
 public:
  explicit ValueTable(Rules rules);

  Rules GetRules() const { return rules_; }
  std::size_t Size() const { return values_.size(); }
  bool Reachable(const Position& p) const { return Slot(p) >= 0; }
  // The slot of a reachable position in Values(), or -1.
  std::ptrdiff_t Slot(const Position& p) const;
  float Value(const Position& p) const { return values_[static_cast<std::size_t>(Slot(p))]; }
  std::vector<float>& Values() { return values_; }
  const std::vector<float>& Values() const { return values_; }
  // The expected final score of optimal play from an empty card.
  double Optimum() const { return optimum_; }
  void SetOptimum(double optimum) { optimum_ = optimum; }

  // Every reachable position, in slot order.
  std::vector<Position> Positions() const;

 private:
  static std::size_t Key(const Position& p) {
    return p.used | (p.pentoro == PentoroRow::kFifty ? 1u << 13 : 0u);
  }
  Rules rules_;
  std::vector<float> values_;
  std::vector<std::uint32_t> offset_;                   // first slot of each key
  std::array<std::array<std::int8_t, 64>, 64> rank_{};  // by upper mask and total; -1 unreachable
  double optimum_ = 0;
};

// Solves the whole table with `threads` threads (0: all cores).
ValueTable Solve(Rules rules, int threads = 0);

// Everything about one turn from position `p`, every value the expected future points from
// the start of the turn (the card's points so far not included).
struct TurnValues {
  // Best value of scoring roll r now (every bonus of the score included), and that of each box
  // (NaN where the box is refused).
  std::array<double, kRolls> score{};
  std::array<std::array<double, kBoxCount>, kRolls> box{};
  // Value of standing at roll r with one or two rolls left and no way back.
  std::array<double, kRolls> one{}, two{};
  // Value of keeping keep k and throwing the other dice, with one or two rolls left before the
  // throw (no way back afterwards; the throw's own bonus included).
  std::array<double, kKeeps> keep_one{}, keep_two{};
  // Mean roll bonus of throwing all five dice.
  double roll_bonus_mean = 0;
  // Value at the start of the turn.
  double start = 0;
  // The rolls in ascending order of score and of one (kept for the next position solved).
  std::array<std::int16_t, kRolls> score_order = Identity(), one_order = Identity();
  // Value of throwing all five dice again from roll `from` with `rolls_left` (1 or 2) rolls
  // left before the throw, keeping the way back to `from` where the rules allow it.
  double FullReroll(Rules rules, int from, int rolls_left) const;

 private:
  static std::array<std::int16_t, kRolls> Identity() {
    std::array<std::int16_t, kRolls> order{};
    for (int r = 0; r < kRolls; ++r)
      order[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(r);
    return order;
  }
};

TurnValues SolveTurn(const ValueTable& table, const Position& p);

}  // namespace pentoro::advisor
