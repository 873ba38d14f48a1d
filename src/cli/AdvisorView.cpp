// The advisor's view of a game: the decision a game state holds and the hint for it.
#include "cli/AdvisorView.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "cli/Coach.h"

namespace pentoro {

using namespace advisor;

namespace {

// The number `v` of the dump's member `key` as the member's type T. A value beyond T's range
// (a die of 1e300) is no state of the game, and converting it would be undefined.
template <typename T>
T MemberValue(double v, const char* key) {
  if (!(v >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
        v <= static_cast<double>(std::numeric_limits<T>::max()))) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.17g", v);
    throw std::runtime_error(std::string(key) + " " + shown + " is out of range");
  }
  return static_cast<T>(v);
}

}  // namespace

bool StateFromDump(const std::string& dump, GameState& s, std::string& why) {
  try {
    const nlohmann::json j = nlohmann::json::parse(dump);
    auto number = [&](const char* key) {
      return MemberValue<single>(j.at(key).get<double>(), key);
    };
    auto texts = [&](const char* key, auto& out) {
      const auto& a = j.at(key);
      if (!a.is_array() || a.size() != out.size()) throw std::runtime_error(std::string(key));
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i].get<std::string>();
    };
    auto numbers = [&](const char* key, auto& out) {
      const auto& a = j.at(key);
      if (!a.is_array() || a.size() != out.size()) throw std::runtime_error(std::string(key));
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = MemberValue<std::remove_reference_t<decltype(out[i])>>(a[i].get<double>(), key);
    };
    const auto& card = j.at("ScoreCard");
    if (!card.is_array() || card.size() != s.ScoreCard.size())
      throw std::runtime_error("ScoreCard");
    for (std::size_t p = 0; p < s.ScoreCard.size(); ++p) {
      if (!card[p].is_array() || card[p].size() != s.ScoreCard[p].size())
        throw std::runtime_error("ScoreCard");
      for (std::size_t r = 0; r < s.ScoreCard[p].size(); ++r)
        s.ScoreCard[p][r] = card[p][r].get<std::string>();
    }
    texts("TurnCard", s.TurnCard);
    numbers("DieValue", s.DieValue);
    numbers("ShownValue", s.ShownValue);
    numbers("UndoDice", s.UndoDice);
    numbers("DiscardMark", s.DiscardMark);
    s.PlayerCount = number("PlayerCount");
    s.CurrentPlayer = number("CurrentPlayer");
    s.RollCount = number("RollCount");
    s.UndoStage = number("UndoStage");
    s.RollAllFlag = number("RollAllFlag");
    s.BannerUp = number("BannerUp");
    s.WaitingNext = number("WaitingNext");
    s.CodeKey = j.at("CodeKey").get<std::string>();
    return true;
  } catch (const std::exception& e) {
    why = std::string("not a state dump of the game (") + e.what() + ")";
    return false;
  }
}

namespace {

// The card row a score code names, or 0.
int CodeRow(const std::string& key) {
  if (key.size() != 1) return 0;
  const int box = CodeBox(key[0]);
  return box < 0 ? 0 : box + 1;
}

// A count of the state as a whole number, or -1 where it is none the game holds (too large
// to convert, or not whole).
int Count(single v) {
  if (!(v > -1e6f && v < 1e6f)) return -1;
  const int whole = static_cast<int>(v);
  return static_cast<single>(whole) == v ? whole : -1;
}

}  // namespace

std::optional<TurnPosition> TurnFromState(const GameState& s, std::string& why,
                                          bool score_written) {
  const int players = Count(s.PlayerCount);
  const int current = Count(s.CurrentPlayer);
  if (players < 1 || players > 6 || current < 1 || current > players ||
      s.ScoreCard[static_cast<std::size_t>(current)][0].empty()) {
    why = "no turn is being played (PlayerCount " + std::to_string(players) + ", CurrentPlayer " +
          std::to_string(current) + ")";
    return std::nullopt;
  }
  CardView view;
  view.player = s.ScoreCard[static_cast<std::size_t>(current)][0];
  for (std::size_t r = 1; r <= 14; ++r) view.rows[r] = s.TurnCard[r];
  if (s.WaitingNext == 1 || score_written) {
    if (const int row = CodeRow(s.CodeKey)) view.rows[static_cast<std::size_t>(row)] = "     ";
  }
  for (std::size_t i = 1; i <= 5; ++i)
    view.dice[i] = s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i];
  // During the five-alike banner the roll's bonus is as good as on the card: the banner's
  // end writes it, whatever the player does meanwhile.
  if (s.BannerUp == 1 && s.TurnCard[12] == " 50") {
    int bonus = 0;
    for (const char c : view.rows[14])
      if (c >= '0' && c <= '9' && bonus < 100000) bonus = bonus * 10 + (c - '0');
    view.rows[14] = " " + std::to_string(bonus + 100);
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
