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

using UpperSums = Indexed<bool, 64>;  // by upper total, capped at 63

// Which upper totals the upper boxes of each mask can add up to.
Indexed<UpperSums, 64> ReachableUpper() {
  Indexed<UpperSums, 64> reach{};
  for (int mask = 0; mask < 64; ++mask) {
    UpperSums sums{};
    sums[0] = true;
    for (int face = 1; face <= 6; ++face) {
      if (!((mask >> (face - 1)) & 1)) continue;
      UpperSums next{};
      for (int u = 0; u < 64; ++u)
        if (sums[u])
          for (int n = 0; n <= 5; ++n) next[std::min(63, u + face * n)] = true;
      sums = next;
    }
    reach[mask] = sums;
  }
  return reach;
}

// What each box pays for each roll where no joker can apply, by rules, box by box; and the
// count of each face in each roll.
struct PayTable {
  PerBox<PerRoll<double>> pay{};
  Indexed<PerRoll<std::uint8_t>, 6> count{};  // by face - 1
  explicit PayTable(Rules rules) {
    const DiceSets& sets = DiceSets::Get();
    for (int r = 0; r < kRolls; ++r) {
      for (int b = 0; b < kBoxCount; ++b) pay[b][r] = *BoxPay(rules, Position{}, sets.Counts(r), b);
      for (int f = 1; f <= 6; ++f) count[f - 1][r] = sets.Counts(r)[f];
    }
  }
};

const PayTable& Pays(Rules rules) {
  static const PayTable game(Rules::kGame), standard(Rules::kStandard);
  return rules == Rules::kStandard ? standard : game;
}

// The future after each possible score of the turn, gathered once per position.
struct Futures {
  PerBox<double> fixed{};                  // lower boxes other than Pentoro
  Indexed<Indexed<double, 6>, 6> upper{};  // by face - 1 and count, upper bonus included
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
        f.upper[b][n] = bonus + future(next);
      }
    } else if (b == kPentoro) {
      f.pentoro_zero = future(After(p, b, 0));
      f.pentoro_fifty = future(After(p, b, 50));
    } else {
      f.fixed[b] = future(After(p, b, 0));
    }
  }
  return f;
}

// Given keep[r] for the rolls (the five-dice keeps), sets every smaller keep to the mean over
// the faces of one more die, which is the mean over the rolls that complete it, each weighed by
// its chance.
void KeepMeans(PerKeep<double>& keep) {
  const DiceSets& sets = DiceSets::Get();
  for (int k = kRolls; k < kKeeps; ++k) {
    double sum = 0;
    for (int f = 1; f <= 6; ++f) sum += keep[sets.Child(k, f)];
    keep[k] = sum * (1.0 / 6);
  }
}

// best[r] := the best keep of one to four dice out of roll r (the throw of all five is judged
// apart). Works down the keeps: the best keep within a keep is itself or the best within one
// of its parents.
void BestKeeps(const PerKeep<double>& keep, PerRoll<double>& best) {
  const DiceSets& sets = DiceSets::Get();
  PerKeep<double> within{};
  for (int k = kKeeps - 1; k >= kRolls; --k) {
    double b = k == sets.Empty() ? kNone : keep[k];
    for (const int parent : sets.Parents(k)) b = std::max(b, within[parent]);
    within[k] = b;
  }
  for (int r = 0; r < kRolls; ++r) {
    double b = kNone;
    for (const int parent : sets.Parents(r)) b = std::max(b, within[parent]);
    best[r] = b;
  }
}

// The whole turn from the gathered futures. `boxes` also fills TurnValues::box.
void Turn(Rules rules, const Position& p, const Futures& f, TurnValues& t, bool boxes) {
  const DiceSets& sets = DiceSets::Get();
  const PayTable& pays = Pays(rules);
  if (boxes)
    for (auto& row : t.box) row.fill(std::nan(""));
  PerBox<int> free_boxes{};
  int free_count = 0;
  for (int b = 0; b < kBoxCount; ++b)
    if (!p.Used(b)) free_boxes[free_count++] = b;

  // S: the best score of each roll, box by box; the five-alike rolls, where the joker and the
  // bonuses can apply, are done again below.
  PerRoll<double> best;
  best.fill(kNone);
  for (int i = 0; i < free_count; ++i) {
    const int b = free_boxes[i];
    const auto& pay = pays.pay[b];
    PerRoll<double> value;
    if (b <= kSixes) {
      const auto& future = f.upper[b];
      const auto& count = pays.count[b];
      for (int r = 0; r < kRolls; ++r) value[r] = pay[r] + future[count[r]];
    } else {
      const double future = b == kPentoro ? f.pentoro_zero : f.fixed[b];
      for (int r = 0; r < kRolls; ++r) value[r] = pay[r] + future;
    }
    for (int r = 0; r < kRolls; ++r) best[r] = std::max(best[r], value[r]);
    if (boxes)
      for (int r = 0; r < kRolls; ++r) t.box[r][b] = value[r];
  }
  // R, which only five alike can earn.
  PerRoll<double> bonus{};
  t.roll_bonus_mean = 0;
  for (int face = 1; face <= 6; ++face) {
    FaceCounts d{};
    d[face] = 5;
    const int r = sets.Index(d);
    const int score_bonus = ScoreBonus(rules, p, d);
    double most = kNone;
    for (int i = 0; i < free_count; ++i) {
      const int b = free_boxes[i];
      const std::optional<int> pay = BoxPay(rules, p, d, b);
      double v = std::nan("");
      if (pay) {
        v = *pay + score_bonus +
            (b <= kSixes     ? f.upper[b][d[b + 1]]
             : b == kPentoro ? (*pay == 50 ? f.pentoro_fifty : f.pentoro_zero)
                             : f.fixed[b]);
        most = std::max(most, v);
      }
      if (boxes) t.box[r][b] = v;
    }
    best[r] = most;
    bonus[r] = RollBonus(rules, p, d);
    t.roll_bonus_mean += bonus[r] * sets.Probability(r);
  }
  t.score = best;

  // W_1 from W_0 = S, then W_2 from W_1: the same stage twice, each keeping or throwing towards
  // the values one roll on (`after`).
  const bool undo = rules == Rules::kGame;
  PerRoll<double> best_keep{}, reroll{};
  for (int left = 1; left <= 2; ++left) {
    const PerRoll<double>& after = left == 1 ? t.score : t.one;
    RollOrder& after_order = left == 1 ? t.score_order : t.one_order;
    PerKeep<double>& keep = left == 1 ? t.keep_one : t.keep_two;
    PerRoll<double>& now = left == 1 ? t.one : t.two;
    for (int x = 0; x < kRolls; ++x) keep[x] = bonus[x] + after[x];
    KeepMeans(keep);
    BestKeeps(keep, best_keep);
    if (undo) {
      // The rolls are sorted by S in the first stage, which the second then reuses.
      SortRolls(after, after_order);
      ExpectedMax(after, after_order, t.score, t.score_order, reroll);
    }
    const double no_way_back = keep[sets.Empty()];
    for (int r = 0; r < kRolls; ++r) {
      const double full = undo ? t.roll_bonus_mean + reroll[r] : no_way_back;
      now[r] = std::max({t.score[r], best_keep[r], full});
    }
  }
  double start = 0;
  for (int r = 0; r < kRolls; ++r) start += sets.Probability(r) * (bonus[r] + t.two[r]);
  t.start = start;
}

}  // namespace

// The order of the position before is a good start: neighbouring positions rank the rolls
// almost alike, so an insertion sort has little to move.
void SortRolls(const PerRoll<double>& values, RollOrder& order) {
  for (int i = 1; i < kRolls; ++i) {
    const std::int16_t r = order[i];
    const double v = values[r];
    int j = i - 1;
    while (j >= 0 && values[order[j]] > v) {
      order[j + 1] = order[j];
      --j;
    }
    order[j + 1] = r;
  }
}

// Both arrays come with their rolls in ascending order, so one merge answers every query.
void ExpectedMax(const PerRoll<double>& values, const RollOrder& value_order,
                 const PerRoll<double>& queries, const RollOrder& query_order,
                 PerRoll<double>& out) {
  const DiceSets& sets = DiceSets::Get();
  // Walking down from the top: chance and mass of the values above the current query.
  double chance_above = 0, mass_above = 0;
  int v = kRolls - 1;
  for (int q = kRolls - 1; q >= 0; --q) {
    const int qi = query_order[q];
    const double a = queries[qi];
    for (; v >= 0; --v) {
      const int vi = value_order[v];
      if (!(values[vi] > a)) break;
      const double pr = sets.Probability(vi);
      chance_above += pr;
      mass_above += pr * values[vi];
    }
    out[qi] = a * (1 - chance_above) + mass_above;
  }
}

ValueTable::ValueTable(Rules rules) : rules_(rules) {
  static const auto reach = ReachableUpper();
  for (int mask = 0; mask < 64; ++mask) {
    int n = 0;
    for (int u = 0; u < 64; ++u)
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
    for (int u = 0; u < 64; ++u) slots += reach[mask][u];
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
      if (rank_[key & 63][u] >= 0) {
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
  if (rules != Rules::kGame) return keep[sets.Empty()];
  const double back = score[from];
  double sum = roll_bonus_mean;
  for (int x = 0; x < kRolls; ++x) sum += sets.Probability(x) * std::max(back, after[x]);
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
  Indexed<std::vector<Run>, kBoxCount + 1> levels;  // by the number of used boxes
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i + 1;
    while (j < positions.size() && positions[j].used == positions[i].used &&
           positions[j].pentoro == positions[i].pentoro)
      ++j;
    levels[positions[i].UsedCount()].push_back({i, j});
    i = j;
  }
  for (int used = kBoxCount - 1; used >= 0; --used) {
    const std::vector<Run>& level = levels[used];
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      TurnValues t;
      for (;;) {
        const std::size_t at = next.fetch_add(1);
        if (at >= level.size()) return;
        const Run run = level[at];
        // The hopeless upper totals at the low end of the run (see ValueTable) share one value:
        // the lowest of them is solved and stands for all.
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
