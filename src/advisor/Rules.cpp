// What each box pays and refuses under the rules the advisor plays by.
#include "advisor/Rules.h"

#include <algorithm>
#include <bit>

namespace pentoro::advisor {

namespace {

// Indexed by box number, so the order must follow the Box enum; a missing name would leave a null
// pointer for BoxName to build a string from.
constexpr const char* kBoxNames[kBoxCount] = {
    "Aces",       "Twos",           "Threes",          "Fours",
    "Fives",      "Sixes",          "Three of a kind", "Four of a kind",
    "Full house", "Small straight", "Large straight",  "Pentoro",
    "Chance"};

// Starts past counts[0], which stands for no face.
int MostAlike(const FaceCounts& d) { return *std::max_element(d.begin() + 1, d.end()); }

// The longest run of consecutive faces present.
int LongestRun(const FaceCounts& d) {
  int best = 0, run = 0;
  for (int f = 1; f <= 6; ++f) {
    // A missing face restarts the run: 1, 2, 3, 5, 6 gives runs of 3 and 2, so the result is 3.
    run = d[static_cast<std::size_t>(f)] > 0 ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// The counts must be exactly 3 and 2, so five alike fails here and NaturalPay has to admit it
// separately.
bool ThreeAndPair(const FaceCounts& d) {
  bool three = false, two = false;
  for (int f = 1; f <= 6; ++f) {
    three = three || d[static_cast<std::size_t>(f)] == 3;
    two = two || d[static_cast<std::size_t>(f)] == 2;
  }
  return three && two;
}

// What a box pays on its own pattern, without the joker.
int NaturalPay(Rules rules, const FaceCounts& d, int box) {
  // Upper box b collects face b + 1: three twos in box 1 pay 2 * 3 = 6.
  if (box <= kSixes) return (box + 1) * d[static_cast<std::size_t>(box + 1)];
  switch (box) {
    case kThreeOfAKind:
      return MostAlike(d) >= 3 ? Sum(d) : 0;
    case kFourOfAKind:
      return MostAlike(d) >= 4 ? Sum(d) : 0;
    case kFullHouse:
      // The game's split test takes five alike as a full house; the standard rules do not.
      return ThreeAndPair(d) || (rules != Rules::kStandard && FiveAlikeFace(d)) ? 25 : 0;
    case kSmallStraight:
      return LongestRun(d) >= 4 ? 30 : 0;
    case kLargeStraight:
      return LongestRun(d) == 5 ? 40 : 0;
    case kPentoro:
      return FiveAlikeFace(d) ? 50 : 0;
    default:
      return Sum(d);
  }
}

}  // namespace

int Position::UsedCount() const { return std::popcount(used); }

std::string BoxName(int box) { return kBoxNames[box]; }

std::optional<int> BoxPay(Rules rules, const Position& p, const FaceCounts& d, int box) {
  // An empty result means the box may not be chosen, while 0 is a legal score that uses the box
  // up.
  if (p.Used(box)) return std::nullopt;
  const int face = FiveAlikeFace(d);
  if (rules == Rules::kStandard) {
    // Here a Pentoro row scratched at 0 also brings the joker, whereas the game's branch below
    // needs it to hold 50.
    if (face && p.Used(kPentoro)) {
      // Forced joker: the face's upper box, else a lower box at full value, else 0 up top.
      if (!p.Used(face - 1)) {
        if (box != face - 1) return std::nullopt;
        return 5 * face;
      }
      bool lower_free = false;
      for (int b = kThreeOfAKind; b <= kChance; ++b) lower_free = lower_free || !p.Used(b);
      if (box <= kSixes) {
        if (lower_free) return std::nullopt;
        return 0;
      }
      // Only these three need fixed values, since NaturalPay gives them 0 for five alike; the
      // other lower boxes already pay the sum.
      switch (box) {
        case kFullHouse:
          return 25;
        case kSmallStraight:
          return 30;
        case kLargeStraight:
          return 40;
        default:
          return NaturalPay(rules, d, box);
      }
    }
    return NaturalPay(rules, d, box);
  }
  // Full house needs no case of its own once the upper box is used, because NaturalPay already
  // pays it 25 under these rules.
  if (face && p.pentoro == PentoroRow::kFifty) {
    const bool lower_refuses = box >= kThreeOfAKind && box <= kLargeStraight;
    if (!p.Used(face - 1)) {
      if (lower_refuses) return std::nullopt;  // " Illegal move "
    } else if (box == kSmallStraight) {
      return 30;
    } else if (box == kLargeStraight) {
      return 40;
    }
  }
  return NaturalPay(rules, d, box);
}

int RollBonus(Rules rules, const Position& p, const FaceCounts& d) {
  return rules != Rules::kStandard && p.pentoro == PentoroRow::kFifty && FiveAlikeFace(d)
             ? kPentoroBonus
             : 0;
}

// Tests the opposite rule set to RollBonus, so a five alike never earns both bonuses.
int ScoreBonus(Rules rules, const Position& p, const FaceCounts& d) {
  return rules == Rules::kStandard && p.pentoro == PentoroRow::kFifty && FiveAlikeFace(d)
             ? kPentoroBonus
             : 0;
}

Position After(const Position& p, int box, int pay, int* upper_bonus) {
  Position next = p;
  next.used = static_cast<std::uint16_t>(p.used | (1u << box));
  int bonus = 0;
  if (box <= kSixes) {
    // From 60, a pay of 12 is capped at 63 and earns the 35; from 63 on, the next test fails, so
    // it is paid once.
    const int total = std::min(kBonusLine, p.upper + pay);
    if (p.upper < kBonusLine && total >= kBonusLine) bonus = kUpperBonus;
    next.upper = static_cast<std::uint8_t>(total);
  }
  // The pay must come without bonuses: anything but exactly 50 records the row as 0.
  if (box == kPentoro) next.pentoro = pay == 50 ? PentoroRow::kFifty : PentoroRow::kZero;
  if (upper_bonus) *upper_bonus = bonus;
  return next;
}

}  // namespace pentoro::advisor
