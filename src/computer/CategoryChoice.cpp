// Which row the computer writes. Lower rows are tried with their scoring routines: the trial
// overwrites the row, the step reads it and either keeps it (score and end) or puts the row
// back as it was. Upper rows are written directly.
#include "game/Game.h"

namespace pentoro {

namespace {

constexpr single kBonusLine = 63;  // the upper total that earns the bonus

}  // namespace

bool Game::PcFiveOfAKind() {
  if (RowValue(12) == 50) {
    ScorePentoro();
    if (RowValue(12) == 50) {
      // A further five of a kind: row 14 already holds the 100 credited for this roll.
      s_.PcRemark = " GOT YA NOW ! ";
      if (RowValue(14) == 200) s_.PcRemark = " AWESOME GAME ";
      if (RowValue(14) == 300) s_.PcRemark = "I'm speechless";
      const int d = s_.DieValue[1];
      if (RowEmpty(d)) {
        PcWriteRow(d, static_cast<single>(5 * d));
      } else if (RowEmpty(11)) {
        s_.TurnCard[11] = " 40";
      } else if (RowEmpty(9)) {
        s_.TurnCard[9] = " 25";
      } else if (RowEmpty(8)) {
        PcWriteRow(8, static_cast<single>(5 * d));
      } else if (RowEmpty(10)) {
        s_.TurnCard[10] = " 30";
      } else if (RowEmpty(7)) {
        PcWriteRow(7, static_cast<single>(5 * d));
      } else {
        bool written = false;
        for (s_.PcRow = 1; s_.PcRow <= 6; s_.PcRow = s_.PcRow + 1) {
          if (RowEmpty(static_cast<int>(s_.PcRow))) {
            s_.TurnCard[static_cast<std::size_t>(s_.PcRow)] = " 0";
            written = true;
            break;
          }
        }
        // Every other row used: Chance is the one left, and a turn never ends without a row.
        if (!written && RowEmpty(13)) ScoreChance();
      }
      PcScoreAndEnd();
      return true;
    }
    s_.TurnCard[12] = " 50";
  }
  if (RowEmpty(12)) {
    ScorePentoro();
    if (PcRowReads(12, 50)) {
      s_.PcRemark = "  PENTORO !!! ";
      PcScoreAndEnd();
      return true;
    }
    if (PcRowReads(12, 0)) s_.TurnCard[12] = EmptyCell;
  }
  return false;
}

bool Game::PcSmallStraight() {
  if (!RowEmpty(10)) return false;
  s_.CodeKey = "S";
  ScoreStraight();
  if (PcRowReads(10, 30)) {
    s_.PcRemark = " A small one  ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(10, 0)) s_.TurnCard[10] = EmptyCell;
  return false;
}

bool Game::PcFullHouse() {
  if (!RowEmpty(9)) return false;
  ScoreFullHouse();
  if (PcRowReads(9, 25)) {
    s_.PcRemark = "  Full house  ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(9, 0)) s_.TurnCard[9] = EmptyCell;
  return false;
}

bool Game::PcFourOfAKind() {
  // Only a free Four of a kind row is tried: a scored one must never be overwritten.
  if (!RowEmpty(8)) return false;
  ScoreFourOfAKind();
  const int quad = static_cast<int>(s_.QuadFace);
  if (!FiveAlike() && s_.RollCount < 3 && RowValue(8) > 0) {
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] != quad) PcMarkDie(i);
    }
    s_.TurnCard[8] = EmptyCell;
    PcRoll();
    return true;
  }

  if (s_.PcRemark == " Extra up top ") {
    PickRemark();
  } else {
    s_.PcRemark = " Extra up top ";
  }
  const single total = RowValue(17), face = s_.QuadFace;
  if (RowValue(8) > 0 && RowEmpty(quad)) {
    bool upper = false;
    if (total + 4 * face >= kBonusLine || face < 4) {
      upper = true;
    } else if (s_.QuadUpUsed != 1 && s_.RoundNumber < 11 && face == 4) {
      upper = true;
    } else if (s_.QuadUpUsed != 1 && s_.RoundNumber < 10 && (face == 5 || face == 6)) {
      upper = true;
      s_.QuadUpUsed = 1;  // one four of fives or sixes per game goes up top
    }
    if (upper) {
      int shown = 0;
      for (int i = 1; i <= 5; ++i) shown += s_.DieValue[static_cast<std::size_t>(i)] == quad;
      s_.TurnCard[8] = EmptyCell;
      PcWriteRow(quad, face * static_cast<single>(shown));
      PcScoreAndEnd();
      return true;
    }
  }
  if (RowValue(8) > 0) {
    s_.PcRemark = "Four of a kind";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(8, 0)) s_.TurnCard[8] = EmptyCell;
  return false;
}

bool Game::PcThreeOfAKind() {
  if (!RowEmpty(7)) return false;
  ScoreThreeOfAKind();
  const int triple = static_cast<int>(s_.TripleFace);
  if (!FiveAlike() && s_.RollCount < 3 && RowValue(7) > 0) {
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] != triple) PcMarkDie(i);
    }
    s_.TurnCard[7] = EmptyCell;
    PcRoll();
    return true;
  }

  s_.TripleCount = 0;
  for (s_.PcDieCount = 1; s_.PcDieCount <= 5; s_.PcDieCount = s_.PcDieCount + 1)
    if (s_.DieValue[static_cast<std::size_t>(s_.PcDieCount)] == triple)
      s_.TripleCount = static_cast<integer>(s_.TripleCount + 1);
  if (s_.PcRemark == "Need it up top") {
    PickRemark();
  } else {
    s_.PcRemark = "Need it up top";
  }
  const single total = RowValue(17), face = s_.TripleFace;
  if (RowValue(7) > 0 && RowEmpty(triple)) {
    const bool upper = total + 3 * face == kBonusLine || face < 4 ||
                       (s_.RoundNumber < 11 && (face == 4 || face == 5)) ||
                       (s_.RoundNumber < 10 && face == 6);
    if (upper) {
      s_.TurnCard[7] = EmptyCell;
      PcWriteRow(triple, static_cast<single>(s_.TripleCount) * face);
      PcScoreAndEnd();
      return true;
    }
  }
  if (RowValue(7) > 0) {
    s_.PcRemark = "There's three ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(7, 0)) s_.TurnCard[7] = EmptyCell;
  return false;
}

bool Game::PcThirdRoll() {
  if (s_.RollCount != 3) return false;
  single& b = pc_eval_.BestFace;
  single& c = s_.BestCount;
  const single total = RowValue(17), sum = static_cast<single>(DiceSum());
  auto row_b = [&] { return static_cast<int>(b); };
  auto write_b = [&] {
    PcWriteRow(row_b(), b * c);
    PcScoreAndEnd();
    return true;
  };

  if (total + b * c >= kBonusLine && RowEmpty(row_b())) return write_b();
  if (total + b * c < kBonusLine && b > 3 && (!RowEmpty(row_b()) || c < 3)) {
    if (sum > 22 && RowEmpty(13)) {
      PcWriteRow(13, sum);
      PcScoreAndEnd();
      return true;
    }
    // A poor high face: rather a low upper row (the Aces before the Twos).
    if (RowEmpty(2)) c = s_.FaceCount[2], b = 2;
    if (RowEmpty(1)) c = s_.FaceCount[1], b = 1;
  }
  if (RowEmpty(1)) {
    if (c < 3 && b == 3) b = 1, c = s_.FaceCount[1];
    if (c == 1 && b == 2) b = 1, c = s_.FaceCount[1];
  }
  if ((c < 3 && b > 3) || c == 0) {
    if (RowEmpty(13)) {
      PcWriteRow(13, sum);
      PcScoreAndEnd();
      return true;
    }
    if (s_.RoundNumber > 8 && RowEmpty(12)) {
      s_.TurnCard[12] = " 0";
      PcScoreAndEnd();
      return true;
    }
  }
  s_.OpenUpper = 0;
  for (s_.PcUpperRow = 1; s_.PcUpperRow <= 6; s_.PcUpperRow = s_.PcUpperRow + 1)
    if (RowEmpty(static_cast<int>(s_.PcUpperRow))) s_.OpenUpper = s_.OpenUpper + 1;
  // The bonus is still within reach of a three of this face: keep the row for it.
  if (total < kBonusLine && total + 3 * b >= kBonusLine && (s_.OpenUpper == 1 || b > 3) &&
      total + b * c < kBonusLine)
    return false;
  if (s_.OpenUpper == 1 && total + 4 * b < kBonusLine) return write_b();
  if ((b < 3 || c != 0) && RowEmpty(row_b())) return write_b();
  return false;
}

void Game::PcSacrifice() {
  if (RowEmpty(13)) {
    ScoreChance();
    PcScoreAndEnd();
    return;
  }
  for (s_.PcRow = 12; s_.PcRow >= 7; s_.PcRow = s_.PcRow - 1) {
    const int row = static_cast<int>(s_.PcRow);
    // The Small straight stays open while Four of a kind or Full house is.
    if (row == 10 && RowEmpty(10) && (RowEmpty(8) || RowEmpty(9))) continue;
    if (RowEmpty(row)) {
      s_.TurnCard[static_cast<std::size_t>(row)] = " 0";
      PcScoreAndEnd();
      return;
    }
  }
  for (s_.PcRow = 1; s_.PcRow <= 6; s_.PcRow = s_.PcRow + 1) {
    const int row = static_cast<int>(s_.PcRow);
    if (RowEmpty(row)) {
      PcWriteRow(row, static_cast<single>(row) * s_.FaceCount[static_cast<std::size_t>(row)]);
      PcScoreAndEnd();
      return;
    }
  }
  PcScoreAndEnd();
}

}  // namespace pentoro
