// Game states and advice in JSON.
#include "bridge/StateJson.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "bridge/CardRows.h"

namespace pentoro {

using namespace advisor;

namespace {

// The number `v` of the dump's member `key` as the member's type T. A value beyond T's range
// (a die of 1e300) is no state of the game, and converting it would be undefined.
template <typename T>
T MemberValue(double v, const char* key) {
  // The test is a negated "within range", so that a NaN, which fails both comparisons, is refused
  // too.
  if (!(v >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
        v <= static_cast<double>(std::numeric_limits<T>::max()))) {
    // The longest text of 17 digits, such as -1.7976931348623157e+308, has 24 characters and fits
    // with its terminator.
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.17g", v);
    throw std::runtime_error(std::string(key) + " " + shown + " is out of range");
  }
  return static_cast<T>(v);
}

}  // namespace

// Every failure below is an exception, turned into `why` and false at the end. The members are
// written as they are read, so after a failure `s` may hold part of the dump. Members not named
// here, such as RoundNumber, keep what they had.
bool StateFromDump(const std::string& dump, GameState& s, std::string& why) {
  try {
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(dump);
    auto number = [&](const char* key) {
      return MemberValue<single>(j.at(key).get<double>(), key);
    };
    // The array must be exactly as long as the member, slot 0 included, for the copy goes index by
    // index.
    auto texts = [&](const char* key, auto& out) {
      const auto& a = j.at(key);
      if (!a.is_array() || a.size() != out.size()) throw std::runtime_error(std::string(key));
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i].get<std::string>();
    };
    // out[i] is a reference, so its bare type is taken: each number is checked against the range
    // of the very element it goes to.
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
    // Only the range of these counts is checked here. A PlayerCount of 7 or a RollCount of 1.5
    // passes, and TurnFromState refuses it later.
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

std::string OptionsJson(const std::string& player, int rolls_left,
                        const std::vector<Option>& options) {
  // Four decimals: 251.23456 becomes 2512345.6, then 2512346, then 251.2346.
  auto rounded = [](double v) { return std::round(v * 10000) / 10000; };
  // The ordered kind writes the members in the order they are added; the plain one would sort them
  // by name.
  nlohmann::ordered_json out;
  out["player"] = player;
  out["rolls_left"] = rolls_left;
  // Set as an array at once, so that no options give [] and not null.
  out["options"] = nlohmann::ordered_json::array();
  for (const Option& o : options) {
    nlohmann::ordered_json j;
    j["kind"] = KindName(o.kind);
    j["action"] = o.action;
    if (o.kind == Option::Kind::kRoll) j["throw"] = o.throw_dice;
    if (o.all_marked) j["all_marked"] = true;
    // As a string of one letter, because the library writes a bare char as a number.
    if (o.kind == Option::Kind::kScore) j["box"] = std::string(1, BoxCode(o.box));
    j["value"] = rounded(o.value);
    out["options"].push_back(j);
  }
  return out.dump();
}

}  // namespace pentoro
