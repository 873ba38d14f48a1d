// The hint and the verdict on a written score, in the words the player sees on the board.
#include "bridge/Coach.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bridge/CardRows.h"
#include "game/Game.h"

namespace pentoro {

namespace {

using advisor::Option;

// A loss this small is no loss: the table holds single-precision values.
constexpr double kNoLoss = 0.0001;

// The faces the player sees, dice 1..5 (a marked die already holds its next face, hidden).
std::array<int, 5> SeenFaces(const GameState& s) {
  std::array<int, 5> faces{};
  for (std::size_t i = 1; i <= 5; ++i)
    faces[i - 1] = static_cast<int>(s.DiscardMark[i] == 1 ? s.ShownValue[i] : s.DieValue[i]);
  return faces;
}

bool Thrown(const Option& o, int die) {
  return std::find(o.throw_dice.begin(), o.throw_dice.end(), die) != o.throw_dice.end();
}

// A keep in words: by the dice's numbers while they are plain, by faces where a die to throw
// shows a face that a kept die shows too (which of the two goes is no matter).
std::string RollWords(const Option& o, const GameState& s) {
  if (o.all_marked || o.throw_dice.size() == 5) return o.action;
  const std::array<int, 5> faces = SeenFaces(s);
  // The player's marks, where some are set, as good as the best: say so rather than name
  // other dice of the same faces.
  if (s.DiscardMark[0] != 0) {
    std::array<int, 7> marked{}, best{};
    for (int die = 1; die <= 5; ++die) {
      const int face = faces[static_cast<std::size_t>(die - 1)];
      if (s.DiscardMark[static_cast<std::size_t>(die)] == 1)
        ++marked[static_cast<std::size_t>(face)];
      if (Thrown(o, die)) ++best[static_cast<std::size_t>(face)];
    }
    if (marked == best) return "your marks are the best, roll";
  }
  bool confusing = false;
  for (int die = 1; die <= 5; ++die)
    for (int other = 1; other <= 5; ++other)
      confusing = confusing || (Thrown(o, die) && !Thrown(o, other) &&
                                faces[static_cast<std::size_t>(die - 1)] ==
                                    faces[static_cast<std::size_t>(other - 1)]);
  if (!confusing) return o.action;
  std::string kept;
  for (int die = 1; die <= 5; ++die)
    if (!Thrown(o, die))
      kept += (kept.empty() ? "" : " ") + std::to_string(faces[static_cast<std::size_t>(die - 1)]);
  return "keep " + kept + ", throw the rest";
}

std::string Points(double loss) {
  char text[32];
  std::snprintf(text, sizeof text, loss >= 0.05 ? "%.1f" : "%.2g", loss);
  return text;
}

}  // namespace

std::string DiceText(const std::array<int, 5>& faces) {
  std::string text = "dice";
  for (const int face : faces) text += " " + std::to_string(face);
  return text;
}

std::string RollsLeftText(int rolls_left) {
  return rolls_left == 0 ? "no roll left" : rolls_left == 1 ? "1 roll left" : "2 rolls left";
}

std::string CardLabel(int box) {
  return box == advisor::kFullHouse ? "House" : advisor::BoxName(box);
}

std::string HintWords(const std::vector<Option>& options, const GameState& s) {
  if (options.empty()) return "";
  const Option& best = options.front();
  switch (best.kind) {
    case Option::Kind::kScore:
      return "score " + CardLabel(best.box) + " (" + std::to_string(best.points) + ")";
    case Option::Kind::kRoll:
      return RollWords(best, s);
    default:
      return best.action;
  }
}

std::string WrittenVerdict(const std::vector<Option>& options, const GameState& s) {
  if (options.empty() || s.CodeKey.size() != 1) return "";
  const int box = CodeBox(s.CodeKey[0]);
  if (box < 0) return "";
  const auto written = std::find_if(options.begin(), options.end(), [&](const Option& o) {
    return o.kind == Option::Kind::kScore && o.box == box;
  });
  if (written == options.end()) return "";
  const std::string score =
      CardLabel(box) + " " +
      TrimLeft(TrimRight(s.TurnCard[static_cast<std::size_t>(RowOfBox(box))]));
  const double loss = options.front().value - written->value;
  if (loss < kNoLoss) return score + " is the best";
  const Option& best = options.front();
  const std::string better = best.kind == Option::Kind::kScore
                                 ? CardLabel(best.box) + " (" + std::to_string(best.points) + ")"
                                 : HintWords(options, s);
  return score + " costs " + Points(loss) + " points: best " + better;
}

}  // namespace pentoro
