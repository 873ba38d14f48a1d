// Which dice the computer throws again: the straight plan, the full-house plan and the upper
// section's face evaluation with the keeps built on it. A rule that applies marks the dice to
// throw and asks for a roll; the dice it leaves unmarked are kept.
#include "game/Game.h"

namespace pentoro {

// Run with TrackRuns = 1 (for the lower-box plans) the plan only marks dice and always comes
// back here; the roll is then asked for by its caller.
void Game::StraightPlan() { StraightPlanEnds(); }

bool Game::StraightPlanEnds() {
  if (!(RowEmpty(card::LargeStraight) || (RowEmpty(card::SmallStraight) && s_.TrackRuns == 1)))
    return false;
  if (s_.TrackRuns == 1) {
    if (PcRowReads(card::LargeStraight, 40)) s_.LargeHeld40 = 1;
    if (PcRowReads(card::LargeStraight, 0)) s_.LargeHeldZero = 1;
  }
  s_.BestRunMark = 3;
  s_.BestRunStart = 0;
  if (s_.TrackRuns == 1) s_.BestRunMark = 0;
  s_.CodeKey = "L";
  s_.FourRunStart = 0;
  ScoreStraight();
  if (s_.TrackRuns == 0 && PcRowReads(card::LargeStraight, 40)) {
    s_.PcRemark = " A large one  ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(card::LargeStraight, 0)) s_.TurnCard[card::LargeStraight] = EmptyCell;

  const bool keep_for_straight =
      s_.RollCount < 3 &&
      (s_.TrackRuns == 1 || (s_.FourRunStart > 0 && (s_.RoundNumber > 11 || s_.FourRunStart == 2 ||
                                                     RowEmpty(card::SmallStraight))));
  if (!keep_for_straight) return false;

  // Faces shown more than once: their surplus copies are thrown.
  s_.PairFace1 = 0, s_.PairExtra1 = 0, s_.PairFace2 = 0, s_.PairExtra2 = 0;
  for (int f = 1; f <= 6; ++f) {
    s_.UpperFace = static_cast<single>(f);
    CountUpperFace();
    const single n = s_.UpperScore / static_cast<single>(f);
    if (s_.PairFace1 == 0 && n > 1) {
      s_.PairFace1 = static_cast<single>(f);
      s_.PairExtra1 = n - 1;
    }
    if (static_cast<single>(f) != s_.PairFace1 && n > 1) {
      s_.PairFace2 = static_cast<single>(f);
      s_.PairExtra2 = n - 1;
    }
  }
  s_.UpperFace = 0;

  // The window of values to keep: the run of four when the plan runs first in an evaluation,
  // the longest run when a lower-box plan runs it.
  for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
    const int i = static_cast<int>(s_.PcDie);
    if (s_.TrackRuns == 1) s_.FourRunStart = s_.BestRunStart;
    const single start = s_.FourRunStart, width = s_.BestRunMark;
    const single v = s_.DieValue[static_cast<std::size_t>(i)];
    const bool inside_chance = RowEmpty(card::LargeStraight) && width == 2 && v == start + 4;
    if ((v < start || v > start + width) && !inside_chance) PcMarkDie(i);
  }
  for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
    const int i = static_cast<int>(s_.PcDie);
    const auto die = static_cast<std::size_t>(i);
    if (s_.DiscardMark[die] != 1 && s_.PairExtra1 != 0 &&
        static_cast<single>(s_.DieValue[die]) == s_.PairFace1) {
      PcMarkDie(i);
      s_.PairExtra1 = s_.PairExtra1 - 1;
    }
    if (s_.DiscardMark[die] != 1 && s_.PairExtra2 != 0 &&
        static_cast<single>(s_.DieValue[die]) == s_.PairFace2) {
      PcMarkDie(i);
      s_.PairExtra2 = s_.PairExtra2 - 1;
    }
  }

  s_.TurnCard[card::LargeStraight] = EmptyCell;
  if (s_.TrackRuns == 1) {
    // The trial overwrote the Large straight row: put back what it held.
    if (s_.LargeHeld40 == 1) {
      s_.TurnCard[card::LargeStraight] = " 40";
      s_.LargeHeld40 = 0;
    }
    if (s_.LargeHeldZero == 1) {
      s_.TurnCard[card::LargeStraight] = " 0";
      s_.LargeHeldZero = 0;
    }
    return false;
  }
  PcRoll();
  return true;
}

void Game::FullHousePlan() {
  for (int f = 1; f <= 6; ++f) {
    s_.UpperFace = static_cast<single>(f);
    CountUpperFace();
    if (s_.UpperScore / static_cast<single>(f) > 1)
      pc_eval_.PairFlag[static_cast<std::size_t>(f)] = 1;
  }
  for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
    const int i = static_cast<int>(s_.PcDie);
    const auto face = static_cast<std::size_t>(s_.DieValue[static_cast<std::size_t>(i)]);
    if (pc_eval_.PairFlag[face] == 1) s_.KeepFlag = 1;
    if (s_.KeepFlag != 1) PcMarkDie(i);
    s_.KeepFlag = 0;
  }
  for (std::size_t f = 1; f <= 6; ++f) pc_eval_.PairFlag[f] = 0;
  PcRoll();
}

void Game::PcFaceEvaluation() {
  auto& count = s_.FaceCount;
  for (int f = 1; f <= 6; ++f) {
    count[static_cast<std::size_t>(f)] = 0;
    s_.UpperFace = static_cast<single>(f);
    CountUpperFace();
    count[static_cast<std::size_t>(f)] = s_.UpperScore / static_cast<single>(f);
  }
  s_.UpperFull = 1;
  for (int row = card::Aces; row <= card::Sixes; ++row)
    if (RowEmpty(row)) s_.UpperFull = 0;
  s_.KindsDone =
      !RowEmpty(card::Pentoro) && !RowEmpty(card::FourOfAKind) && !RowEmpty(card::ThreeOfAKind) ? 1
                                                                                                : 0;
  pc_eval_.BestFace = 0;
  s_.BestCount = 0;

  const bool pentoro_scratched = PcRowReads(card::Pentoro, 0);
  for (int f = 1; f <= 6; ++f) {
    single& n = count[static_cast<std::size_t>(f)];
    const bool used = !RowEmpty(card::UpperRow(f));
    // A face already scored above may still be worth keeping for a lower box.
    const bool protect = s_.UpperFull == 1 ||
                         (s_.RollCount == 1 && n > 2 && !pentoro_scratched && used) ||
                         (s_.RollCount == 2 && n == 4 && !pentoro_scratched && used) ||
                         (RowEmpty(card::Pentoro) && s_.RoundNumber == 13);
    if (!protect) {
      if (!RowEmpty(card::FourOfAKind) && !RowEmpty(card::ThreeOfAKind) && used) n = 0;
      if (n < 3 && f < 3 && used) n = 0;
      if (n == 1 && used) n = 0;
    }
    if (s_.KindsDone == 1 && s_.UpperFull == 0 && used) n = 0;
    if (s_.RollCount == 3 && used) n = 0;
    if ((!RowEmpty(card::UpperRow(static_cast<int>(pc_eval_.BestFace))) || s_.RollCount == 1) &&
        n == s_.BestCount) {
      s_.BestCount = n;
      pc_eval_.BestFace = static_cast<single>(f);
    }
    if (n > s_.BestCount) {
      s_.BestCount = n;
      pc_eval_.BestFace = static_cast<single>(f);
    }
  }
}

bool Game::PcUpperSection() {
  if (s_.MessagesOn == 1) PickRemark();
  PcFaceEvaluation();
  const int best = static_cast<int>(pc_eval_.BestFace);

  if (s_.RollCount < 3) {
    const bool plan = s_.KindsDone == 1 && (s_.BestCount == 0 || s_.UpperFull == 1);
    auto straight_plan = [&] {
      s_.TrackRuns = 1;
      StraightPlan();
      s_.TrackRuns = 0;
      s_.BestRunMark = 3;
    };
    if (RowEmpty(card::LargeStraight) && plan) {
      s_.UpperFull = 0, s_.KindsDone = 0;
      straight_plan();
      PcRoll();
      return true;
    }
    if (RowEmpty(card::FullHouse) && plan) {
      s_.UpperFull = 0, s_.KindsDone = 0;
      FullHousePlan();
      return true;
    }
    if (RowEmpty(card::SmallStraight) && plan) {
      s_.UpperFull = 0, s_.KindsDone = 0;
      straight_plan();
      PcRoll();
      return true;
    }
  }

  if (RowEmpty(card::Chance) && s_.RoundNumber == 13 && s_.RollCount < 3) {
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] < 4) PcMarkDie(i);
    }
    PcRoll();
    return true;
  }

  if (s_.BestCount != 5 && s_.RollCount < 3) {
    const bool throw_all = s_.UpperFull == 0 && s_.KindsDone == 1 &&
                           !RowEmpty(card::UpperRow(best)) && s_.BestCount < 2;
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] != best || throw_all) PcMarkDie(i);
    }
    PcRoll();
    return true;
  }

  // Five alike with rolls left (the Pentoro row scratched, the kinds and the full house used):
  // no roll can better them, so they go into their upper row now, as after the third roll.
  if (s_.BestCount == 5 && s_.RollCount < 3 && RowEmpty(card::UpperRow(best))) {
    PcWriteRow(card::UpperRow(best), static_cast<single>(5 * best));
    PcScoreAndEnd();
    return true;
  }
  return false;
}

}  // namespace pentoro
