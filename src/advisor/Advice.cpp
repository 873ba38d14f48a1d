// The options of a decision point and their values, read from the solved table.
#include "advisor/Advice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pentoro::advisor {

namespace {

// A card cell: free (blanks only), a whole number (blanks around it), or unreadable.
enum class Cell { kFree, kNumber, kBad };

// An empty string is kBad while blanks alone are kFree, so the emptiness test has to come before
// the npos test, which both would meet. `value` is written only once a non-blank is found, so
// callers set it beforehand.
Cell ReadCell(const std::string& text, int& value) {
  const auto first = text.find_first_not_of(' ');
  if (text.empty()) return Cell::kBad;
  if (first == std::string::npos) return Cell::kFree;
  const auto last = text.find_last_not_of(' ');
  value = 0;
  for (std::size_t i = first; i <= last; ++i) {
    // A blank between digits fails here, since only the outer blanks were trimmed. The limit is
    // tested before multiplying: 100000 may still take one more digit, giving at most 1000009,
    // which keeps the int from overflowing.
    if (text[i] < '0' || text[i] > '9' || value > 100000) return Cell::kBad;
    value = value * 10 + (text[i] - '0');
  }
  return Cell::kNumber;
}

// A value the box can hold.
bool Possible(int box, int v) {
  // Upper boxes count from 0, so box + 1 is the face: box 3 accepts 0, 4, 8 and so on up to 20.
  // ReadCell yields no negative numbers, so no lower bound is needed.
  if (box <= kSixes) return v % (box + 1) == 0 && v <= 5 * (box + 1);
  switch (box) {
    case kThreeOfAKind:
    case kFourOfAKind:
      return v == 0 || (v >= 5 && v <= 30);
    case kFullHouse:
      return v == 0 || v == 25;
    case kSmallStraight:
      return v == 0 || v == 30;
    case kLargeStraight:
      return v == 0 || v == 40;
    case kPentoro:
      return v == 0 || v == 50;
    default:
      // Unlike the boxes above, a zero is refused here: five dice add up to at least 5.
      return v >= 5 && v <= 30;
  }
}

std::string Faces(const std::array<int, 5>& faces) {
  std::string s;
  for (const int f : faces) s += (s.empty() ? "" : " ") + std::to_string(f);
  return s;
}

// `dice` holds die numbers from 1, not faces. {1, 3, 5} becomes "throw dice 1, 3 and 5 again".
std::string ThrowText(const std::vector<int>& dice) {
  if (dice.size() == 5) return "throw all five dice again";
  if (dice.size() == 1) return "throw die " + std::to_string(dice[0]) + " again";
  std::string s = "throw dice ";
  for (std::size_t i = 0; i < dice.size(); ++i) {
    if (i > 0) s += i + 1 == dice.size() ? " and " : ", ";
    s += std::to_string(dice[i]);
  }
  return s + " again";
}

// The order of equally good options.
int TieRank(const Option& o) {
  switch (o.kind) {
    case Option::Kind::kScore:
      return 0;
    case Option::Kind::kRoll:
      // Among equal values, scoring comes first, then throwing some of the dice, throwing all
      // five, undoing, and last the all-marked roll.
      return o.all_marked ? 4 : o.throw_dice.size() < 5 ? 1 : 2;
    default:
      return 3;
  }
}

}  // namespace

const char* KindName(Option::Kind kind) {
  switch (kind) {
    case Option::Kind::kRoll:
      return "roll";
    case Option::Kind::kScore:
      return "score";
    default:
      return "undo";
  }
}

// Turns the displayed card into a position the table can be asked about. The checks stop at the
// first failure, which returns nullopt with the reason in `why`; `why` is left alone on success.
std::optional<TurnPosition> ReadCard(const CardView& view, std::string& why) {
  TurnPosition t;
  int upper = 0;
  for (int box = 0; box < kBoxCount; ++box) {
    int v = 0;
    const Cell cell = ReadCell(view.rows[static_cast<std::size_t>(box + 1)], v);
    if (cell == Cell::kBad || (cell == Cell::kNumber && !Possible(box, v))) {
      why = "the " + BoxName(box) + " box holds '" + view.rows[static_cast<std::size_t>(box + 1)] +
            "', which the game never writes there";
      return std::nullopt;
    }
    // A free box adds nothing, but a written 0 goes on to be marked as used.
    if (cell == Cell::kFree) continue;
    t.position.used = static_cast<std::uint16_t>(t.position.used | (1u << box));
    t.points += v;
    if (box <= kSixes) upper += v;
    // Possible has already limited this box to 0 or 50, so anything but 50 is a zero.
    if (box == kPentoro) t.position.pentoro = v == 50 ? PentoroRow::kFifty : PentoroRow::kZero;
  }
  int bonus = 0;
  const Cell bonus_cell = ReadCell(view.rows[14], bonus);
  // A blank bonus row passes and leaves `bonus` at 0; a number must be a multiple of 100.
  if (bonus_cell == Cell::kBad || (bonus_cell == Cell::kNumber && bonus % 100 != 0)) {
    why = "the Bonus Pentoro row holds '" + view.rows[14] + "'";
    return std::nullopt;
  }
  // The bonus is credited only while the Pentoro box holds 50.
  if (bonus > 0 && t.position.pentoro != PentoroRow::kFifty) {
    why = "the Bonus Pentoro row holds " + std::to_string(bonus) +
          " while the Pentoro box holds no 50";
    return std::nullopt;
  }
  t.points += bonus + (upper >= kBonusLine ? kUpperBonus : 0);
  // The position stores the sum only up to the bonus line, because going further past it earns
  // nothing extra. The points above use the uncapped sum.
  t.position.upper = static_cast<std::uint8_t>(std::min(upper, kBonusLine));
  if (t.position.UsedCount() == kBoxCount) {
    why = "every box of the card is used: the game is over";
    return std::nullopt;
  }
  if (view.roll_count < 0 || view.roll_count > 3) {
    why = "RollCount is " + std::to_string(view.roll_count) + ", not 0 to 3";
    return std::nullopt;
  }
  t.rolls_made = view.roll_count;
  // Before the first roll neither the dice nor the undo faces are looked at.
  if (t.rolls_made > 0) {
    for (std::size_t i = 0; i < 5; ++i) {
      // The view numbers its dice from 1, while t.faces counts from 0.
      t.faces[i] = view.dice[i + 1];
      if (t.faces[i] < 1 || t.faces[i] > 6) {
        why = "die " + std::to_string(i + 1) + " shows " + std::to_string(t.faces[i]);
        return std::nullopt;
      }
    }
    if (view.undo_dice) {
      std::array<int, 5> back{};
      for (std::size_t i = 0; i < 5; ++i) {
        back[i] = (*view.undo_dice)[i + 1];
        if (back[i] < 1 || back[i] > 6) {
          why = "the faces before the last roll include " + std::to_string(back[i]);
          return std::nullopt;
        }
      }
      // Taking back a roll needs an earlier one to return to, so at least two must have been made.
      if (t.rolls_made < 2) {
        why = "a roll to take back after the first roll";
        return std::nullopt;
      }
      t.undo_faces = back;
    }
  }
  return t;
}

std::vector<Option> Advise(const ValueTable& table, const TurnPosition& turn) {
  return Advise(table, SolveTurn(table, turn.position), turn);
}

// `t` must be the solution for turn.position from the same table. Every option adds the same
// turn.points, so that shifts the values without changing their order.
std::vector<Option> Advise(const ValueTable& table, const TurnValues& t, const TurnPosition& turn) {
  const Rules rules = table.GetRules();
  const DiceSets& sets = DiceSets::Get();
  std::vector<Option> options;
  if (turn.rolls_made == 0) {
    Option o;
    o.action = "throw all five dice";
    o.throw_dice = {1, 2, 3, 4, 5};
    o.value = turn.points + t.start;
    options.push_back(o);
    return options;
  }
  const FaceCounts counts = CountFaces(turn.faces);
  const int roll = sets.Index(counts);
  const auto ri = static_cast<std::size_t>(roll);
  for (int box = 0; box < kBoxCount; ++box) {
    const double v = t.box[ri][static_cast<std::size_t>(box)];
    // NaN marks a box that can't be scored with this roll. Skipping it also keeps NaN out of the
    // sort below, whose comparison would not be consistent with it.
    if (turn.position.Used(box) || std::isnan(v)) continue;
    Option o;
    o.kind = Option::Kind::kScore;
    o.box = box;
    o.points = *BoxPay(rules, turn.position, counts, box);
    o.action = "score " + BoxName(box) + " (" + std::to_string(o.points) + ")";
    o.value = turn.points + v;
    options.push_back(o);
  }
  if (turn.rolls_made < 3) {
    // Every distinct keep: the first dice showing each kept face stay, the rest are thrown.
    std::vector<int> seen;
    // A set bit keeps that die. With faces 3 3 5 1 1, masks 1 and 2 both keep a single 3, so the
    // second is dropped as a repeat.
    for (unsigned mask = 0; mask < 32; ++mask) {
      if (mask == 31) continue;  // keeping all five is no roll
      FaceCounts keep{};
      std::vector<int> thrown;
      for (int die = 0; die < 5; ++die) {
        if ((mask >> die) & 1)
          ++keep[static_cast<std::size_t>(turn.faces[static_cast<std::size_t>(die)])];
        else
          thrown.push_back(die + 1);
      }
      const int k = sets.Index(keep);
      if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
      // The canonical dice for this keep: for each face the leftmost ones are kept.
      FaceCounts left = keep;
      thrown.clear();
      for (int die = 0; die < 5; ++die) {
        // `left` counts the kept dice still to be placed. For faces 4 2 4 4 6 keeping two 4s, dice
        // 1 and 3 use up the count and dice 2, 4 and 5 are thrown.
        auto& n = left[static_cast<std::size_t>(turn.faces[static_cast<std::size_t>(die)])];
        if (n > 0)
          --n;
        else
          thrown.push_back(die + 1);
      }
      seen.push_back(k);
      Option o;
      o.kind = Option::Kind::kRoll;
      o.throw_dice = thrown;
      o.action = ThrowText(thrown);
      const auto& keeps = turn.RollsLeft() == 2 ? t.keep_two : t.keep_one;
      // Keeping nothing is valued from the present roll as well, since these faces may matter
      // after the throw; other keeps depend only on the dice kept.
      o.value = turn.points + (k == sets.Empty() ? t.FullReroll(rules, roll, turn.RollsLeft())
                                                 : keeps[static_cast<std::size_t>(k)]);
      options.push_back(o);
      if (k == sets.Empty()) {
        // Marking all five and rolling throws the same dice with no way back to these.
        Option marked = o;
        marked.all_marked = true;
        marked.action = "mark all five and roll";
        marked.value = turn.points + keeps[static_cast<std::size_t>(k)];
        // The all-marked variant is listed only where losing the way back changes the value.
        if (std::abs(marked.value - o.value) > kEqualValues) options.push_back(marked);
      }
    }
  }
  // Undo is offered only under the game's own rules, and is valued by looking up the earlier faces
  // in t.score.
  if (turn.undo_faces && rules == Rules::kGame) {
    Option o;
    o.kind = Option::Kind::kUndo;
    o.action = "take back the last roll (" + Faces(*turn.undo_faces) + ")";
    o.value =
        turn.points + t.score[static_cast<std::size_t>(sets.Index(CountFaces(*turn.undo_faces)))];
    options.push_back(o);
  }
  std::stable_sort(options.begin(), options.end(),
                   [](const Option& a, const Option& b) { return a.value > b.value; });
  // Rounding in the table must not decide between equally good options: each run of values
  // within kEqualValues of its first is put in the order of their kinds.
  for (auto first = options.begin(); first != options.end();) {
    // Each value is compared with the first of its run, not its neighbour, so small gaps can't
    // chain. With a tolerance of e, values 10, 10 - 0.8e and 10 - 1.6e give a run of two, and the
    // third starts another.
    auto last = first + 1;
    while (last != options.end() && first->value - last->value <= kEqualValues) ++last;
    // Being stable, this keeps options of equal rank in descending value. Across ranks, a slightly
    // lower value may now stand first.
    std::stable_sort(first, last,
                     [](const Option& a, const Option& b) { return TieRank(a) < TieRank(b); });
    first = last;
  }
  return options;
}

}  // namespace pentoro::advisor
