// The report of --analyse: what each human player decided against the advisor's best, as text
// and as one self-contained HTML page with pictures.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pentoro {

// Options whose values differ by less than this are equally good (the table is in floats).
inline constexpr double kOptimalWithin = 0.0001;
// The mean loss per decision below which play counts as an expert's.
inline constexpr double kExpertMeanLoss = 0.2;

// One decision of a human player, judged.
struct JudgedDecision {
  // What was decided: which dice to keep, which box to score, or whether to take back a full
  // re-roll (where taking it back was the move made or the best one).
  enum class Kind { kKeep, kScore, kTakeBack } kind = Kind::kKeep;
  int round = 0;
  std::array<int, 5> faces{};
  int rolls_left = 0;
  std::string taken, best;  // the advisor's words for the move made and the best move
  double taken_value = 0, best_value = 0;  // expected final scores after each
  std::size_t token = 0;                   // the recording's token that made the move
  double Loss() const { return best_value > taken_value ? best_value - taken_value : 0; }
  bool Optimal() const { return Loss() < kOptimalWithin; }
};

struct PlayerReport {
  std::string name;  // as the card shows it, trailing blanks removed
  std::vector<JudgedDecision> decisions;
  // Rows 1 to 14 of the player's card as last scored ("" where nothing was seen).
  std::array<std::string, 15> card{};
};

// "round 2, dice 3 3 3 1 1 (2 rolls left)".
std::string PositionText(const JudgedDecision& d);

// The move-by-move list and the line of totals of each player, as --analyse has always
// printed them.
std::string DecisionListText(const std::vector<PlayerReport>& players);

// What follows the list: per player the three costliest decisions with the reason in a line,
// the loss by kind of decision, the share of optimal decisions and the mean loss per decision.
std::string LessonsText(const std::vector<PlayerReport>& players);

// The same as one HTML page: no script, nothing fetched, the pictures inline SVG (expected
// final score after every decision against the best's, the loss of each decision, the card
// as it ended). `notes` are shown above the report (a cut recording, a divergence).
std::string ReportHtml(const std::vector<PlayerReport>& players, const std::string& recording,
                       const std::vector<std::string>& notes);

}  // namespace pentoro
