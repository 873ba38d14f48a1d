// Optimal solitaire play: the expected points still to come from every position between turns
// (the value table), found by dynamic programming backwards over the number of used boxes, and
// the values inside one turn, worked out from the table when they are asked for.
//
// The recurrences. V(p) is the value of a position p between turns (the used boxes, the upper
// total capped at 63 and the Pentoro row; see Rules.h), with V = 0 once the card is full. In a
// turn from p, r and x are rolls (the 252 multisets of five dice), P(r) the chance of throwing
// r with all five dice, and k a keep (the 462 multisets of zero to five dice):
//
//   S(r)   = max over the boxes b that take r of  pay(b, r) + bonus(b, r) + V(p after b)
//            the value of scoring r now; bonus(b, r) is the upper bonus of 35 when b lifts the
//            upper total to 63 and the standard rules' 100 for a further five alike.
//   R(r)   = the roll bonus of r: 100 for five alike with the Pentoro row at 50 (game rules),
//            paid by the throw whatever is scored afterwards.
//
// With n = 1 or 2 rolls left, standing at roll r, and W0 = S:
//
//   K_n(x) = R(x) + W_{n-1}(x)                        a throw that ends at roll x
//   K_n(k) = 1/6 * sum over faces f of K_n(k + f)     a keep of fewer than five dice: the
//                                                     thrown dice come one face at a time
//   W_n(r) = max( S(r),                               score now,
//                 max over k in r, 1 to 4 dice, K_n(k),  keep some dice and throw the rest,
//                 F_n(r) )                            or throw all five:
//   F_n(r) = K_n({})                                  with no way back, or with the undo
//          = sum over x of P(x) * (R(x) + max(S(r), W_{n-1}(x)))
//            the free look: the new roll x is seen with the old dice r still on hand, and
//            taking it back returns r with no roll left, which can then only be scored.
//
//   V(p)   = sum over r of P(r) * (R(r) + W_2(r))     the first throw of the turn.
//
// TurnValues holds S as score, W_1 and W_2 as one and two, K_1 and K_2 as keep_one and keep_two,
// F_n as FullReroll and V(p) as start. The max over the keeps within r walks down the keeps
// (BestKeeps); the sum in F_n, a mean of max(a, X) for every a = S(r), is one merge of the rolls
// in the order of S with those in the order of W_{n-1} (ExpectedMax).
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
//
// Layout: one run of slots for each set of used boxes and Pentoro row (the key), the runs in
// ascending order of key; within a run, the reachable upper totals in ascending order. Where
// the free upper boxes cannot lift the total to 63 any more (total + 5 x the free faces < 63),
// the total changes nothing that is still to come, so every such slot of a run holds the same
// value: the low end of each run is one value repeated, and Solve works it out only once.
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
  std::vector<std::uint32_t> offset_;             // first slot of each key
  Indexed<Indexed<std::int8_t, 64>, 64> rank_{};  // by upper mask and total; -1 unreachable
  double optimum_ = 0;
};

// Solves the whole table with `threads` threads (0: all cores).
ValueTable Solve(Rules rules, int threads = 0);

// Everything about one turn from position `p`, every value the expected future points from
// the start of the turn (the card's points so far not included).
using RollOrder = PerRoll<std::int16_t>;  // the rolls in ascending order of some value

struct TurnValues {
  // Best value of scoring roll r now (every bonus of the score included), and that of each box
  // (NaN where the box is refused).
  PerRoll<double> score{};
  PerRoll<PerBox<double>> box{};
  // Value of standing at roll r with one or two rolls left and no way back.
  PerRoll<double> one{}, two{};
  // Value of keeping keep k and throwing the other dice, with one or two rolls left before the
  // throw (no way back afterwards; the throw's own bonus included).
  PerKeep<double> keep_one{}, keep_two{};
  // Mean roll bonus of throwing all five dice.
  double roll_bonus_mean = 0;
  // Value at the start of the turn.
  double start = 0;
  // The rolls in ascending order of score and of one (kept for the next position solved).
  RollOrder score_order = Identity(), one_order = Identity();
  // Value of throwing all five dice again from roll `from` with `rolls_left` (1 or 2) rolls
  // left before the throw, keeping the way back to `from` where the rules allow it: the sum
  // over every roll, as written (the solver gets the same from one merge of sorted rolls).
  double FullReroll(Rules rules, int from, int rolls_left) const;

 private:
  static RollOrder Identity() {
    RollOrder order{};
    for (int r = 0; r < kRolls; ++r) order[r] = static_cast<std::int16_t>(r);
    return order;
  }
};

// Puts `order` (a permutation of the rolls) into ascending order of `values`.
void SortRolls(const PerRoll<double>& values, RollOrder& order);
// out[q] := E[max(queries[q], X)] for every roll q, X taking values[x] with the chance of roll
// x; each order lists the rolls in ascending order of its values.
void ExpectedMax(const PerRoll<double>& values, const RollOrder& value_order,
                 const PerRoll<double>& queries, const RollOrder& query_order,
                 PerRoll<double>& out);

TurnValues SolveTurn(const ValueTable& table, const Position& p);

}  // namespace pentoro::advisor
