// The invariants a run must keep, read from its exit status, standard error, state dump and
// high-score file. Each fault is one line that starts with what it is about and a colon, so
// that a shrunk case can be matched against the fault it was shrunk for.
#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "Monkey.h"
#include "game/GameState.h"
#include "platform/devices/Framebuffer.h"
#include "support/Utf8.h"

namespace card = pentoro::card;

namespace monkey {

namespace {

using nlohmann::json;

const std::string kEmptyCell = "     ";
constexpr std::size_t kRecordBytes = 40;
constexpr std::size_t kWrittenRecords = 19;

class Faults {
 public:
  explicit Faults(std::vector<std::string>& out) : out_(out) {}
  template <typename... Parts>
  void Add(const Parts&... parts) {
    std::string line;
    (line += ... += Text(parts));
    out_.push_back(std::move(line));
  }

 private:
  static std::string Text(const std::string& s) { return s; }
  static std::string Text(const char* s) { return s; }
  static std::string Text(std::string_view s) { return std::string(s); }
  template <typename T>
  static std::string Text(const T& n) {
    return std::to_string(n);
  }
  std::vector<std::string>& out_;
};

std::string Quoted(const std::string& s) {
  return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A number of the dump; NaN when it is missing or not a number.
double Number(const json& state, const char* name) {
  const auto it = state.find(name);
  return it != state.end() && it->is_number() ? it->get<double>() : std::nan("");
}
double Element(const json& state, const char* name, std::size_t i) {
  const auto it = state.find(name);
  if (it == state.end() || !it->is_array() || i >= it->size() || !(*it)[i].is_number())
    return std::nan("");
  return (*it)[i].get<double>();
}
std::string TextOf(const json& value) { return value.is_string() ? value.get<std::string>() : "?"; }

bool IsWhole(double v, double low, double high) {
  return v >= low && v <= high && v == std::floor(v);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return s.size() == 1 || s[0] != '0';
}

// A written value: one blank and the digits of a whole number.
bool Written(std::string_view s) { return s.size() >= 2 && s[0] == ' ' && AllDigits(s.substr(1)); }

// A card cell as the game leaves it: free, a written value, a value padded on the right to five
// characters by the redraw after the shell, or (the grand total only) padded on the left to
// five characters for the standings.
bool CellForm(const std::string& cell, int row) {
  if (cell == kEmptyCell || Written(cell)) return true;
  if (cell.size() != 5) return false;
  const std::size_t last = cell.find_last_not_of(' ');
  if (last != std::string::npos && Written(std::string_view(cell).substr(0, last + 1))) return true;
  const std::size_t first = cell.find_first_not_of(' ');
  return row == 16 && first != std::string::npos && first > 0 &&
         AllDigits(std::string_view(cell).substr(first));
}

int CellValue(const std::string& cell) {
  int v = 0;
  for (char c : cell)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

// Rows 1..20 of a card. `turn` is the working card: its Bonus Pentoro row may be ahead of the
// totals by the bonuses of the roll just made, which are credited before the next score
// recomputes the totals.
void CheckCard(Faults& faults, const std::string& what, const std::vector<std::string>& cells,
               bool turn) {
  bool formed = true;
  for (int row = card::Aces; row <= card::SubTotal; ++row) {
    const std::string& cell = cells[static_cast<std::size_t>(row)];
    if (!CellForm(cell, row)) {
      faults.Add("card cell: ", what, " row ", row, " holds ", Quoted(cell));
      formed = false;
    }
  }
  const std::string& unused = cells[card::LastRow];
  if (unused != kEmptyCell && !(turn && unused.empty()))
    faults.Add("card cell: ", what, " row 20 holds ", Quoted(unused));
  if (!formed) return;

  int v[card::LastRow];
  for (int row = card::Aces; row <= card::SubTotal; ++row)
    v[row] = CellValue(cells[static_cast<std::size_t>(row)]);
  int upper = 0, boxes_lower = 0;
  for (int row = card::Aces; row <= card::Sixes; ++row) upper += v[row];
  for (int row = card::ThreeOfAKind; row <= card::Chance; ++row) boxes_lower += v[row];
  const int bonus = upper >= 63 ? 35 : 0;
  auto expect = [&](int row, int value) {
    if (v[row] != value)
      faults.Add("totals: ", what, " row ", row, " reads ", v[row], ", the boxes give ", value);
  };
  expect(card::UpperTotal, upper);
  expect(card::UpperBonus, bonus);
  expect(card::SubTotal, upper + bonus);
  if (v[card::BonusPentoro] % 100 != 0)
    faults.Add("totals: ", what, " Bonus Pentoro ", v[card::BonusPentoro], " is no hundreds");
  if (turn) {
    const int credited =
        v[card::LowerTotal] - boxes_lower;  // the part of the bonus the total knows of
    if (credited < 0 || credited > v[card::BonusPentoro] ||
        (v[card::BonusPentoro] - credited) % 100 != 0)
      faults.Add("totals: ", what, " row 15 reads ", v[card::LowerTotal], " with boxes ",
                 boxes_lower, " and Bonus Pentoro ", v[card::BonusPentoro]);
  } else {
    expect(card::LowerTotal, boxes_lower + v[card::BonusPentoro]);
  }
  expect(card::GrandTotal, v[card::LowerTotal] + v[card::SubTotal]);
  for (int row = card::BonusPentoro; row <= card::SubTotal; ++row)
    if (v[row] == 0 && cells[static_cast<std::size_t>(row)] != kEmptyCell)
      faults.Add("totals: ", what, " row ", row,
                 " is zero but not blank: ", Quoted(cells[static_cast<std::size_t>(row)]));
}

bool NameForm(const std::string& name) {
  if (name == "PC    ") return true;
  if (name.size() != 6 || name[0] < 'A' || name[0] > 'Z') return false;
  std::size_t i = 1;
  while (i < 6 && name[i] >= 'a' && name[i] <= 'z') ++i;
  if (i < 2) return false;
  while (i < 6 && name[i] == ' ') ++i;
  return i == 6;
}

std::vector<std::string> Cells(const json& row, std::size_t count) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < count; ++i)
    cells.push_back(row.is_array() && i < row.size() ? TextOf(row[i]) : "?");
  return cells;
}

}  // namespace

std::vector<std::string> CheckState(const json& state, bool stopped) {
  std::vector<std::string> out;
  Faults faults(out);
  if (!state.is_object()) {
    faults.Add("state dump: not a JSON object");
    return out;
  }

  const double players = Number(state, "PlayerCount"), entry = Number(state, "EntryPlayer");
  if (!IsWhole(players, 0, 6)) faults.Add("PlayerCount: ", players);
  if (!IsWhole(entry, 0, 6) || (entry > 0 && entry > players))
    faults.Add("EntryPlayer: ", entry, " with PlayerCount ", players);
  const int count = IsWhole(players, 0, 6) ? static_cast<int>(players) : 0;
  // Players whose names are complete: all of them unless a name is being typed.
  const int named = IsWhole(entry, 1, count) ? static_cast<int>(entry) - 1 : count;

  const json& cards = state.contains("ScoreCard") ? state["ScoreCard"] : json();
  for (int p = 1; p <= count; ++p) {
    const json& card = cards.is_array() && cards.size() > static_cast<std::size_t>(p)
                           ? cards[static_cast<std::size_t>(p)]
                           : json();
    const std::vector<std::string> cells = Cells(card, 21);
    const std::string who = "player " + std::to_string(p);
    if (p <= named) {
      if (!NameForm(cells[0]))
        faults.Add("name: ", who, " is ", Quoted(cells[0]), ", not 6 characters of a name");
      else if (cells[0] == "PC    " && p != count)
        faults.Add("name: the computer is player ", p, " of ", count);
      CheckCard(faults, who, cells, false);
    } else if (p == named + 1) {
      const std::string& typed = cells[0];
      bool letters = typed.size() <= 6;
      for (char c : typed) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
      if (!letters) faults.Add("name: ", who, " being typed is ", Quoted(typed));
    }
  }
  // The working card, except during the computer's turn: its trials write and take back rows
  // around the clicks of the dice it marks.
  if (Number(state, "PcPlaying") != 1 && state.contains("TurnCard"))
    CheckCard(faults, "TurnCard", Cells(state["TurnCard"], 21), true);

  const double rolls = Number(state, "RollCount");
  if (!IsWhole(rolls, 0, 3)) faults.Add("RollCount: ", rolls);
  const double round = Number(state, "RoundNumber"), current = Number(state, "CurrentPlayer");
  if (!IsWhole(round, 0, 13)) faults.Add("RoundNumber: ", round);
  if (!IsWhole(current, 0, count)) faults.Add("CurrentPlayer: ", current, " of ", count);
  if (!IsWhole(Number(state, "UndoStage"), 0, 2))
    faults.Add("UndoStage: ", Number(state, "UndoStage"));
  for (const char* flag : {"SoundOn", "MessagesOn", "MouseOn", "ScoreDone"})
    if (!IsWhole(Number(state, flag), 0, 1)) faults.Add(flag, ": ", Number(state, flag));
  const double speed = Number(state, "SpeedLevel");
  if (!IsWhole(speed, 0, 6)) {
    faults.Add("SpeedLevel: ", speed);
  } else {
    constexpr float kPcDelay[] = {0, 0.3f, 0.7f, 1.03f, 1.3f, 1.7f, 2.2f};
    const double delay = Number(state, "PcDelay");
    if (static_cast<float>(delay) != kPcDelay[static_cast<int>(speed)])
      faults.Add("PcDelay: ", delay, " at SpeedLevel ", speed);
    // The speed key does nothing unless the computer plays, and a restart resets the speed.
    const bool computer_last = count > 0 && cards.is_array() &&
                               cards.size() > static_cast<std::size_t>(count) &&
                               cards[static_cast<std::size_t>(count)].is_array() &&
                               !cards[static_cast<std::size_t>(count)].empty() &&
                               TextOf(cards[static_cast<std::size_t>(count)][0]) == "PC    ";
    if (speed != 3 && !computer_last)
      faults.Add("SpeedLevel: ", speed, " in a game without the computer");
  }
  if (Number(state, "MousePresent") == 0 && Number(state, "MouseOn") != 0)
    faults.Add("MouseOn: ", Number(state, "MouseOn"), " without a mouse");

  bool marked = false, marks_formed = true;
  for (std::size_t i = 0; i <= 5; ++i) {
    const double m = Element(state, "DiscardMark", i);
    if (!IsWhole(m, 0, 1)) {
      faults.Add("DiscardMark: element ", i, " is ", m);
      marks_formed = false;
    } else if (i > 0 && m == 1) {
      marked = true;
    }
  }
  if (marks_formed) {
    const double any = Element(state, "DiscardMark", 0);
    // A roll clears the marks of the dice before it draws them and the summary mark after:
    // a run cut at the time cap may stop in between.
    if ((marked && any != 1) || (!marked && any == 1 && !stopped))
      faults.Add("DiscardMark: element 0 is ", any, " while ", marked ? "a die is" : "no die is",
                 " marked");
  }

  for (const char* dice : {"DieValue", "ShownValue", "UndoDice"}) {
    for (std::size_t i = 1; i <= 5; ++i) {
      const double face = Element(state, dice, i);
      const bool rolled = std::string_view(dice) == "DieValue" && rolls > 0;
      if (!IsWhole(face, rolled ? 1 : 0, 6))
        faults.Add("faces: ", dice, "(", i, ") is ", face, " with RollCount ", rolls);
    }
  }
  return out;
}

std::vector<std::string> CheckHighScoreFile(const std::optional<std::string>& before,
                                            const std::optional<std::string>& after,
                                            const json& state) {
  std::vector<std::string> out;
  Faults faults(out);
  if (!after) {
    faults.Add("pentoro.cnf: missing after the run");
    return out;
  }
  const std::string old = before.value_or("");
  if (*after == old) return out;  // not written (or written back as it was)

  const std::size_t written = kWrittenRecords * kRecordBytes;
  const std::string kept = old.size() > written ? old.substr(written) : "";
  if (after->size() != written + kept.size()) {
    faults.Add("pentoro.cnf: ", after->size(), " bytes after the run; 19 records and the ",
               kept.size(), " bytes after them make ", written + kept.size());
    return out;
  }
  if (after->compare(written, std::string::npos, kept) != 0)
    faults.Add("pentoro.cnf: record 20 or the bytes after it changed");

  // Records 1 to 19 hold what the tables held when they were written, and nothing has changed
  // the tables since without writing them again.
  const json* names = state.contains("HighScoreName") ? &state["HighScoreName"] : nullptr;
  const json* tails = state.contains("HighScoreTail") ? &state["HighScoreTail"] : nullptr;
  if (!names || !tails || !names->is_array() || !tails->is_array() || names->size() < 20 ||
      tails->size() < 20)
    return out;
  for (std::size_t n = 1; n <= kWrittenRecords; ++n) {
    const std::string file_record = pentoro::Cp437ToUtf8(
        std::string_view(*after).substr((n - 1) * kRecordBytes, kRecordBytes), false);
    std::vector<std::string> chars =
        testing_support::Utf8Cells(TextOf((*names)[n]) + TextOf((*tails)[n]));
    chars.resize(kRecordBytes, " ");
    std::string expected;
    for (const std::string& c : chars) expected += c;
    if (file_record != expected) {
      faults.Add("pentoro.cnf: record ", n, " is ", Quoted(file_record), " but the tables hold ",
                 Quoted(expected));
      break;
    }
  }
  return out;
}

namespace {

// The faults of one game's run, and its state dump (null when it has none to check).
json CheckRun(const RunResult& run, std::vector<std::string>& out) {
  Faults faults(out);
  if (run.hung) {
    faults.Add("hang: still running after ", static_cast<int>(run.wall_seconds), " s");
    return json();
  }
  if (run.signal != 0)
    faults.Add("signal: killed by signal ", run.signal);
  else if (run.status != 0 && run.status != 3)
    faults.Add("exit status: ", run.status);

  if (!run.stderr_text.empty()) {
    const std::size_t mark = run.stderr_text.find("Sanitizer");
    const std::size_t ub = run.stderr_text.find("runtime error");
    const std::size_t at = std::min(mark, ub);
    if (at != std::string::npos) {
      const std::size_t start = run.stderr_text.rfind('\n', at);
      const std::size_t begin = start == std::string::npos ? 0 : start + 1;
      faults.Add("sanitizer: ",
                 run.stderr_text.substr(begin, run.stderr_text.find('\n', at) - begin));
    } else {
      faults.Add("standard error: ", run.stderr_text.substr(0, run.stderr_text.find('\n')));
    }
  }

  if (run.state_text.empty()) {
    faults.Add("state dump: not written");
    return json();
  }
  json state = json::parse(run.state_text, nullptr, false);
  if (state.is_discarded()) {
    faults.Add("state dump: not valid JSON");
    return json();
  }
  for (std::string& fault : CheckState(state, run.status == 3)) out.push_back(std::move(fault));
  return state;
}

// The games count and the name of statistics record n (11..19) of a file.
std::pair<int, std::string> StatsEntry(const std::string& file, int n) {
  const std::size_t at = static_cast<std::size_t>(n - 1) * kRecordBytes;
  if (file.size() < at + 20) return {0, ""};
  int games = 0;
  for (char ch : file.substr(at, 10))
    if (ch >= '0' && ch <= '9') games = games * 10 + (ch - '0');
  std::string name = file.substr(at + 10, 10);
  name = name.substr(std::min(name.find_first_not_of(' '), name.size()));
  return {games, name};
}

}  // namespace

std::vector<std::string> CheckGamesKept(const std::vector<const Case*>& cases,
                                        const std::vector<const RunResult*>& runs,
                                        const std::optional<std::string>& before,
                                        const std::optional<std::string>& after) {
  std::vector<std::string> out;
  Faults faults(out);
  if (before.value_or("") != "" || !after) return out;
  std::map<std::string, int> expected;
  for (std::size_t i = 0; i < cases.size() && i < runs.size(); ++i) {
    const json state = json::parse(runs[i]->state_text, nullptr, false);
    // A run cut short has finished an unknown number of its games.
    if (!state.is_object() || !state.contains("Exited") || state["Exited"] != true) return out;
    for (const auto& [name, games] : cases[i]->games_by_name) expected[name] += games;
  }
  std::map<std::string, int> kept;
  for (int n = 11; n <= 19; ++n) {
    const auto [games, name] = StatsEntry(*after, n);
    if (games > 0) kept[name.substr(0, name.find_last_not_of(' ') + 1)] += games;
  }
  // The statistics keep nine names, each from its first game on: a name that finds all nine
  // taken by others is never counted, and one that got in has every game counted.
  constexpr std::size_t kStatsNames = 9;
  const bool full = kept.size() >= kStatsNames;
  for (const auto& [name, games] : expected) {
    const std::string trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
    const int found = kept.count(trimmed) ? kept[trimmed] : 0;
    if (found == 0 && full) continue;
    if (found != games)
      faults.Add("games kept: ", Quoted(trimmed), " has ", found,
                 " games in pentoro.cnf; the runs finished ", games);
  }
  return out;
}

std::vector<std::string> Check(const Case& c, const RunResult& run, const RunOptions& options) {
  std::vector<std::string> out;
  const json state = CheckRun(run, out);
  std::vector<json> others;
  for (std::size_t k = 0; k < run.others.size(); ++k) {
    std::vector<std::string> faults;
    others.push_back(CheckRun(run.others[k], faults));
    for (const std::string& f : faults)
      out.push_back("instance " + std::to_string(k + 2) + " " + f);
  }
  if (state.is_null()) return out;

  // Side by side, the file holds what the run that wrote it last had in its tables.
  std::vector<std::string> file_faults = CheckHighScoreFile(c.cnf, run.cnf, state);
  for (const json& other : others)
    if (!file_faults.empty() && !other.is_null())
      if (CheckHighScoreFile(c.cnf, run.cnf, other).empty()) file_faults.clear();
  for (std::string& fault : file_faults) out.push_back(std::move(fault));

  if (options.check_games_kept && !c.games_by_name.empty()) {
    std::vector<const Case*> cases = {&c};
    std::vector<const RunResult*> runs = {&run};
    for (std::size_t k = 0; k < c.others.size() && k < run.others.size(); ++k) {
      cases.push_back(&c.others[k]);
      runs.push_back(&run.others[k]);
    }
    for (std::string& fault : CheckGamesKept(cases, runs, c.cnf, run.cnf))
      out.push_back(std::move(fault));
  }
  return out;
}

}  // namespace monkey
