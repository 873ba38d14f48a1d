// The computer's moves by the advisor: its best option, in the game's terms.
#include "bridge/OptimalPcMoves.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "advisor/Advice.h"
#include "bridge/AdvisorView.h"
#include "bridge/CardRows.h"

namespace pentoro {

using namespace advisor;

std::function<TurnMove(const GameState&)> OptimalPcMoves(std::shared_ptr<const ValueTable> table) {
  return [table = std::move(table)](const GameState& s) {
    TurnMove move;
    std::string why;
    const std::optional<TurnPosition> turn = TurnFromState(s, why);
    std::vector<Option> options;
    if (turn) options = Advise(*table, *turn);
    if (options.empty()) {
      // No position the advisor knows (never in a game): the first free box.
      move.kind = TurnMove::Kind::kScore;
      move.row = card::Chance;
      for (int row = card::Aces; row <= card::Chance; ++row)
        if (s.TurnCard[static_cast<std::size_t>(row)] == EmptyCell) {
          move.row = row;
          break;
        }
      return move;
    }
    const Option& best = options.front();
    move.kind = best.kind == Option::Kind::kRoll    ? TurnMove::Kind::kRoll
                : best.kind == Option::Kind::kScore ? TurnMove::Kind::kScore
                                                    : TurnMove::Kind::kUndo;
    move.throw_dice = best.throw_dice;
    move.row = RowOfBox(best.box);
    return move;
  };
}

}  // namespace pentoro
