// The backward solution of the value table over used boxes, threaded by their number.
#include "advisor/Solver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace pentoro::advisor {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Which upper totals (capped at 63) the upper boxes of each mask can add up to.
std::array<std::array<bool, 64>, 64> ReachableUpper() {
  std::array<std::array<bool, 64>, 64> reach{};
  for (int mask = 0; mask < 64; ++mask) {
    std::array<bool, 64> sums{};
    sums[0] = true;
    for (int face = 1; face <= 6; ++face) {
      if (!((mask >> (face - 1)) & 1)) continue;
      std::array<bool, 64> next{};
      for (int u = 0; u < 64; ++u)
        if (sums[static_cast<std::size_t>(u)])
          for (int n = 0; n <= 5; ++n)
            next[static_cast<std::size_t>(std::min(63, u + face * n))] = true;
      sums = next;
    }
    reach[static_cast<std::size_t>(mask)] = sums;
  }
  return reach;
}

// What each box pays for each roll where no joker can apply, by rules, box by box; and the
// count of each face in each roll.
struct PayTable {
  std::array<std::array<double, kRolls>, kBoxCount> pay{};
  std::array<std::array<std::uint8_t, kRolls>, 6> count{};
  std::array<bool, kRolls> five{};
  explicit PayTable(Rules rules) {
    const DiceSets& sets = DiceSets::Get();
    for (int r = 0; r < kRolls; ++r) {
      const auto ri = static_cast<std::size_t>(r);
      for (int b = 0; b < kBoxCount; ++b)
        pay[static_cast<std::size_t>(b)][ri] = *BoxPay(rules, Position{}, sets.Counts(r), b);
      for (int f = 1; f <= 6; ++f)
        count[static_cast<std::size_t>(f - 1)][ri] = sets.Counts(r)[static_cast<std::size_t>(f)];
      five[ri] = FiveAlikeFace(sets.Counts(r)) != 0;
    }
  }
};

const PayTable& Pays(Rules rules) {
  static const PayTable game(Rules::kGame), standard(Rules::kStandard);
  return rules == Rules::kStandard ? standard : game;
}

// The future after each possible score of the turn, gathered once per position.
struct Futures {
  std::array<double, kBoxCount> fixed{};         // lower boxes other than Pentoro
  std::array<std::array<double, 6>, 6> upper{};  // by face - 1 and count, upper bonus included
  double pentoro_zero = 0, pentoro_fifty = 0;
};

template <typename Lookup>
Futures Gather(const Position& p, Lookup&& future) {
  Futures f;
  for (int b = 0; b < kBoxCount; ++b) {
    if (p.Used(b)) continue;
    if (b <= kSixes) {
      for (int n = 0; n <= 5; ++n) {
        int bonus = 0;
        const Position next = After(p, b, (b + 1) * n, &bonus);
        f.upper[static_cast<std::size_t>(b)][static_cast<std::size_t>(n)] = bonus + future(next);
      }
    } else if (b == kPentoro) {
      f.pentoro_zero = future(After(p, b, 0));
      f.pentoro_fifty = future(After(p, b, 50));
    } else {
      f.fixed[static_cast<std::size_t>(b)] = future(After(p, b, 0));
    }
  }
  return f;
}

using Order = std::array<std::int16_t, kRolls>;  // rolls in ascending order of a value

// Puts `order` (a permutation of the rolls) into ascending order of `values`. The order of the
// position before is a good start: neighbouring positions rank the rolls almost alike, so an
// insertion sort has little to move.
void SortRolls(const std::array<double, kRolls>& values, Order& order) {
  for (int i = 1; i < kRolls; ++i) {
    const std::int16_t r = order[static_cast<std::size_t>(i)];
    const double v = values[static_cast<std::size_t>(r)];
    int j = i - 1;
    while (j >= 0 && values[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])] > v) {
      order[static_cast<std::size_t>(j + 1)] = order[static_cast<std::size_t>(j)];
      --j;
    }
    order[static_cast<std::size_t>(j + 1)] = r;
  }
}

// out[q] := E[max(queries[q], X)] for every roll q, X taking values[r] with the chance of roll
// r. Both arrays come with their rolls in ascending order, so one merge answers every query.
void ExpectedMax(const std::array<double, kRolls>& values, const Order& value_order,
                 const std::array<double, kRolls>& queries, const Order& query_order,
                 std::array<double, kRolls>& out) {
  const DiceSets& sets = DiceSets::Get();
  // Walking down from the top: chance and mass of the values above the current query.
  double chance_above = 0, mass_above = 0;
  int v = kRolls - 1;
  for (int q = kRolls - 1; q >= 0; --q) {
    const auto qi = static_cast<std::size_t>(query_order[static_cast<std::size_t>(q)]);
    const double a = queries[qi];
    for (; v >= 0; --v) {
      const auto vi = static_cast<std::size_t>(value_order[static_cast<std::size_t>(v)]);
      if (!(values[vi] > a)) break;
      const double pr = sets.Probability(static_cast<int>(vi));
      chance_above += pr;
      mass_above += pr * values[vi];
    }
    out[qi] = a * (1 - chance_above) + mass_above;
  }
}

// Given keep[r] for the rolls (the five-dice keeps), sets every smaller keep to the mean over
// the faces of one more die, which is the mean over the rolls that complete it, each weighed by
// its chance.
void KeepMeans(std::array<double, kKeeps>& keep) {
  const DiceSets& sets = DiceSets::Get();
  for (int k = kRolls; k < kKeeps; ++k) {
    double sum = 0;
    for (int f = 1; f <= 6; ++f) sum += keep[static_cast<std::size_t>(sets.Child(k, f))];
    keep[static_cast<std::size_t>(k)] = sum * (1.0 / 6);
  }
}

// best[r] := the best keep of one to four dice out of roll r (the throw of all five is judged
// apart). Works down the keeps: the best keep within a keep is itself or the best within one
// of its parents.
void BestKeeps(const std::array<double, kKeeps>& keep, std::array<double, kRolls>& best) {
  const DiceSets& sets = DiceSets::Get();
  std::array<double, kKeeps> within{};
  for (int k = kKeeps - 1; k >= kRolls; --k) {
    double b = k == sets.Empty() ? kNone : keep[static_cast<std::size_t>(k)];
    for (const int parent : sets.Parents(k))
      b = std::max(b, within[static_cast<std::size_t>(parent)]);
    within[static_cast<std::size_t>(k)] = b;
  }
  for (int r = 0; r < kRolls; ++r) {
    double b = kNone;
    for (const int parent : sets.Parents(r))
      b = std::max(b, within[static_cast<std::size_t>(parent)]);
    best[static_cast<std::size_t>(r)] = b;
  }
}

// The whole turn from the gathered futures. `boxes` also fills TurnValues::box.
void Turn(Rules rules, const Position& p, const Futures& f, TurnValues& t, bool boxes) {
  const DiceSets& sets = DiceSets::Get();
  const PayTable& pays = Pays(rules);
  if (boxes)
    for (auto& row : t.box) row.fill(std::nan(""));
  std::array<int, kBoxCount> free_boxes{};
  int free_count = 0;
  for (int b = 0; b < kBoxCount; ++b)
    if (!p.Used(b)) free_boxes[static_cast<std::size_t>(free_count++)] = b;

  // The best score of each roll, box by box; the five-alike rolls, where the joker and the
  // bonuses can apply, are done again below.
  std::array<double, kRolls> best;
  best.fill(kNone);
  for (int i = 0; i < free_count; ++i) {
    const int b = free_boxes[static_cast<std::size_t>(i)];
    const auto bi = static_cast<std::size_t>(b);
    const auto& pay = pays.pay[bi];
    std::array<double, kRolls> value;
    if (b <= kSixes) {
      const auto& future = f.upper[bi];
      const auto& count = pays.count[bi];
      for (std::size_t r = 0; r < kRolls; ++r) value[r] = pay[r] + future[count[r]];
    } else {
      const double future = b == kPentoro ? f.pentoro_zero : f.fixed[bi];
      for (std::size_t r = 0; r < kRolls; ++r) value[r] = pay[r] + future;
    }
    for (std::size_t r = 0; r < kRolls; ++r) best[r] = std::max(best[r], value[r]);
    if (boxes)
      for (std::size_t r = 0; r < kRolls; ++r) t.box[r][bi] = value[r];
  }
  std::array<double, kRolls> bonus{};
  t.roll_bonus_mean = 0;
  for (int face = 1; face <= 6; ++face) {
    FaceCounts d{};
    d[static_cast<std::size_t>(face)] = 5;
    const int r = sets.Index(d);
    const auto ri = static_cast<std::size_t>(r);
    const int score_bonus = ScoreBonus(rules, p, d);
    double most = kNone;
    for (int i = 0; i < free_count; ++i) {
      const int b = free_boxes[static_cast<std::size_t>(i)];
      const auto bi = static_cast<std::size_t>(b);
      const std::optional<int> pay = BoxPay(rules, p, d, b);
      double v = std::nan("");
      if (pay) {
        v = *pay + score_bonus +
            (b <= kSixes     ? f.upper[bi][d[bi + 1]]
             : b == kPentoro ? (*pay == 50 ? f.pentoro_fifty : f.pentoro_zero)
                             : f.fixed[bi]);
        most = std::max(most, v);
      }
      if (boxes) t.box[ri][bi] = v;
    }
    best[ri] = most;
    bonus[ri] = RollBonus(rules, p, d);
    t.roll_bonus_mean += bonus[ri] * sets.Probability(r);
  }
  t.score = best;

  const bool undo = rules == Rules::kGame;
  std::array<double, kRolls> best_keep{}, reroll{};
  Order& score_order = t.score_order;
  Order& one_order = t.one_order;
  // One roll left: the throw ends at a roll with none left.
  for (int r = 0; r < kRolls; ++r)
    t.keep_one[static_cast<std::size_t>(r)] =
        bonus[static_cast<std::size_t>(r)] + t.score[static_cast<std::size_t>(r)];
  KeepMeans(t.keep_one);
  BestKeeps(t.keep_one, best_keep);
  if (undo) {
    SortRolls(t.score, score_order);
    ExpectedMax(t.score, score_order, t.score, score_order, reroll);
  }
  for (int r = 0; r < kRolls; ++r) {
    const auto ri = static_cast<std::size_t>(r);
    const double full =
        undo ? t.roll_bonus_mean + reroll[ri] : t.keep_one[static_cast<std::size_t>(sets.Empty())];
    t.one[ri] = std::max({t.score[ri], best_keep[ri], full});
  }
  // Two rolls left.
  for (int r = 0; r < kRolls; ++r)
    t.keep_two[static_cast<std::size_t>(r)] =
        bonus[static_cast<std::size_t>(r)] + t.one[static_cast<std::size_t>(r)];
  KeepMeans(t.keep_two);
  BestKeeps(t.keep_two, best_keep);
  if (undo) {
    SortRolls(t.one, one_order);
    ExpectedMax(t.one, one_order, t.score, score_order, reroll);
  }
  double start = 0;
  for (int r = 0; r < kRolls; ++r) {
    const auto ri = static_cast<std::size_t>(r);
    const double full =
        undo ? t.roll_bonus_mean + reroll[ri] : t.keep_two[static_cast<std::size_t>(sets.Empty())];
    t.two[ri] = std::max({t.score[ri], best_keep[ri], full});
    start += sets.Probability(r) * (bonus[ri] + t.two[ri]);
  }
  t.start = start;
}

}  // namespace

ValueTable::ValueTable(Rules rules) : rules_(rules) {
  static const auto reach = ReachableUpper();
  for (std::size_t mask = 0; mask < 64; ++mask) {
    int n = 0;
    for (std::size_t u = 0; u < 64; ++u)
      rank_[mask][u] = static_cast<std::int8_t>(reach[mask][u] ? n++ : -1);
  }
  offset_.assign((1u << 14) + 1, 0);
  std::uint32_t slots = 0;
  for (std::uint32_t key = 0; key < (1u << 14); ++key) {
    offset_[key] = slots;
    const bool fifty = key >> 13, pentoro_used = (key >> kPentoro) & 1;
    if (fifty && !pentoro_used) continue;
    const auto mask = key & 63;
    // A Pentoro row at 0 and one at 50 are two keys; an empty row is a key without either.
    for (std::size_t u = 0; u < 64; ++u) slots += reach[mask][u];
  }
  offset_[1u << 14] = slots;
  values_.assign(slots, 0.0f);
}

std::ptrdiff_t ValueTable::Slot(const Position& p) const {
  if (p.used >= (1u << kBoxCount) || p.upper > 63) return -1;
  if ((p.pentoro == PentoroRow::kEmpty) == p.Used(kPentoro)) return -1;
  const std::size_t key = Key(p);
  // A signed rank: -1 marks a total that cannot be reached.
  const int rank = rank_[p.used & 63][p.upper];  // NOLINT(bugprone-signed-char-misuse)
  if (rank < 0) return -1;
  return static_cast<std::ptrdiff_t>(offset_[key]) + rank;
}

std::vector<Position> ValueTable::Positions() const {
  std::vector<Position> all;
  all.reserve(values_.size());
  for (std::uint32_t key = 0; key < (1u << 14); ++key) {
    if (offset_[key] == offset_[key + 1]) continue;
    Position p;
    p.used = static_cast<std::uint16_t>(key & ((1u << kBoxCount) - 1));
    p.pentoro = (key >> 13)        ? PentoroRow::kFifty
                : p.Used(kPentoro) ? PentoroRow::kZero
                                   : PentoroRow::kEmpty;
    for (int u = 0; u < 64; ++u)
      if (rank_[key & 63][static_cast<std::size_t>(u)] >= 0) {
        p.upper = static_cast<std::uint8_t>(u);
        all.push_back(p);
      }
  }
  return all;
}

double TurnValues::FullReroll(Rules rules, int from, int rolls_left) const {
  const DiceSets& sets = DiceSets::Get();
  const auto& after = rolls_left == 2 ? one : score;
  const auto& keep = rolls_left == 2 ? keep_two : keep_one;
  if (rules != Rules::kGame) return keep[static_cast<std::size_t>(sets.Empty())];
  const double back = score[static_cast<std::size_t>(from)];
  double sum = roll_bonus_mean;
  for (int r = 0; r < kRolls; ++r)
    sum += sets.Probability(r) * std::max(back, after[static_cast<std::size_t>(r)]);
  return sum;
}

TurnValues SolveTurn(const ValueTable& table, const Position& p) {
  TurnValues t;
  const Futures f = Gather(p, [&](const Position& next) -> double {
    return next.UsedCount() == kBoxCount ? 0.0 : table.Value(next);
  });
  Turn(table.GetRules(), p, f, t, true);
  return t;
}

ValueTable Solve(Rules rules, int threads) {
  ValueTable table(rules);
  const std::vector<Position> positions = table.Positions();
  std::vector<double> work(positions.size(), 0.0);
  auto future = [&](const Position& next) -> double {
    return next.UsedCount() == kBoxCount ? 0.0 : work[static_cast<std::size_t>(table.Slot(next))];
  };
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  // Positions with the same number of used boxes only look at positions with one more, so
  // each level is shared out among the threads, a run of positions (one set of used boxes and
  // Pentoro row, every upper total) at a time.
  struct Run {
    std::size_t begin, end;
  };
  std::vector<std::vector<Run>> levels(kBoxCount + 1);
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i + 1;
    while (j < positions.size() && positions[j].used == positions[i].used &&
           positions[j].pentoro == positions[i].pentoro)
      ++j;
    levels[static_cast<std::size_t>(positions[i].UsedCount())].push_back({i, j});
    i = j;
  }
  for (int used = kBoxCount - 1; used >= 0; --used) {
    const std::vector<Run>& level = levels[static_cast<std::size_t>(used)];
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      TurnValues t;
      for (;;) {
        const std::size_t at = next.fetch_add(1);
        if (at >= level.size()) return;
        const Run run = level[at];
        // Totals from which the free upper boxes cannot reach the bonus any more all have the
        // same future (the total then changes nothing): the lowest of them stands for all.
        int reach = 0;
        for (int b = 0; b <= kSixes; ++b)
          if (!positions[run.begin].Used(b)) reach += 5 * (b + 1);
        std::ptrdiff_t hopeless = -1;
        for (std::size_t i = run.begin; i < run.end; ++i) {
          const Position& p = positions[i];
          const bool out_of_reach = p.upper + reach < kBonusLine;
          if (out_of_reach && hopeless >= 0) {
            work[i] = work[static_cast<std::size_t>(hopeless)];
            continue;
          }
          Turn(rules, p, Gather(p, future), t, false);
          work[i] = t.start;
          if (out_of_reach) hopeless = static_cast<std::ptrdiff_t>(i);
        }
      }
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (std::thread& th : pool) th.join();
  }
  for (std::size_t i = 0; i < work.size(); ++i) table.Values()[i] = static_cast<float>(work[i]);
  table.SetOptimum(work[static_cast<std::size_t>(table.Slot(Position{}))]);
  return table;
}

}  // namespace pentoro::advisor
