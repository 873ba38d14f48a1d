// The advisor's view of a game: the decision a game state holds and the hint for it.
#include "bridge/AdvisorView.h"

#include <cstdio>
#include <memory>

#include "bridge/Coach.h"
#include "bridge/StateJson.h"
#include "game/Game.h"

namespace pentoro {

using namespace advisor;

namespace {

// A count of the state as a whole number, or -1 where it is none the game holds (too large
// to convert, or not whole).
int Count(single v) {
  if (!(v > -1e6f && v < 1e6f)) return -1;
  const int whole = static_cast<int>(v);
  return static_cast<single>(whole) == v ? whole : -1;
}

constexpr auto Row(int row) { return static_cast<std::size_t>(row); }

}  // namespace

std::optional<TurnPosition> TurnFromState(const GameState& s, std::string& why,
                                          bool score_written) {
  const int players = Count(s.PlayerCount);
  const int current = Count(s.CurrentPlayer);
  if (players < 1 || players > 6 || current < 1 || current > players ||
      s.ScoreCard[static_cast<std::size_t>(current)][card::Name].empty()) {
    why = "no turn is being played (PlayerCount " + std::to_string(players) + ", CurrentPlayer " +
          std::to_string(current) + ")";
    return std::nullopt;
  }
  CardView view;
  view.player = s.ScoreCard[static_cast<std::size_t>(current)][card::Name];
  for (int row = card::Aces; row <= card::BonusPentoro; ++row)
    view.rows[Row(row)] = s.TurnCard[Row(row)];
  if (s.WaitingNext == 1 || score_written) {
    if (const int row = card::CodeRow(s.CodeKey)) view.rows[Row(row)] = EmptyCell;
  }
  for (std::size_t i = 1; i <= 5; ++i)
    view.dice[i] = s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i];
  // During the five-alike banner the roll's bonus is as good as on the card: the banner's
  // end writes it, whatever the player does meanwhile.
  if (s.BannerUp == 1 && s.TurnCard[Row(card::Pentoro)] == " 50") {
    int bonus = 0;
    for (const char c : view.rows[Row(card::BonusPentoro)])
      if (c >= '0' && c <= '9' && bonus < 100000) bonus = bonus * 10 + (c - '0');
    view.rows[Row(card::BonusPentoro)] = " " + std::to_string(bonus + 100);
  }
  view.roll_count = Count(s.RollCount);
  if (view.roll_count < 0 && s.RollCount > -1e6f && s.RollCount < 1e6f) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.9g", static_cast<double>(s.RollCount));
    why = std::string("RollCount is ") + shown + ", not a whole number of rolls";
    return std::nullopt;
  }
  if (s.RollCount > 1 && s.UndoStage == 0 && s.RollAllFlag == 1) {
    std::array<int, 6> back{};
    for (std::size_t i = 1; i <= 5; ++i) back[i] = s.UndoDice[i];
    view.undo_dice = back;
  }
  return ReadCard(view, why);
}

std::string HintText(const ValueTable& table, const GameState& s) {
  std::string why;
  const std::optional<TurnPosition> turn = TurnFromState(s, why);
  if (!turn) return {};
  const std::vector<Option> options = Advise(table, *turn);
  if (options.empty()) return {};
  // While the game waits for Next the score just written can still be taken back.
  if (s.WaitingNext == 1) return WrittenVerdict(options, s);
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", options.front().value);
  return HintWords(options, s) + ": " + value;
}

std::string HintTextOfDump(const ValueTable& table, const std::string& dump) {
  // On the heap: clang 14's front end crashes on a GameState variable of automatic or static
  // storage.
  const auto state = std::make_unique<GameState>();
  std::string why;
  if (!StateFromDump(dump, *state, why)) return {};
  return HintText(table, *state);
}

}  // namespace pentoro
