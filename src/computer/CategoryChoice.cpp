// Which row the computer writes. Lower rows are tried with their scoring routines: the trial
// overwrites the row, the step reads it and either keeps it (score and end) or puts the row
// back as it was. Upper rows are written directly.
#include "game/Game.h"

namespace pentoro {

namespace {

constexpr single kBonusLine = 63;  // the upper total that earns the bonus

}  // namespace

// True means a row was written and the turn is over. With 50 already in the Pentoro row, the
// scoring routine is run again as a test: the row still reads 50 only for another five of a kind,
// otherwise the 50 is put back. A row already scratched with 0 enters neither branch.
bool Game::PcFiveOfAKind() {
  if (RowValue(card::Pentoro) == 50) {
    ScorePentoro();
    if (RowValue(card::Pentoro) == 50) {
      // A further five of a kind: the Bonus Pentoro row already holds the 100 credited for this
      // roll.
      s_.PcRemark = " GOT YA NOW ! ";
      if (RowValue(card::BonusPentoro) == 200) s_.PcRemark = " AWESOME GAME ";
      if (RowValue(card::BonusPentoro) == 300) s_.PcRemark = "I'm speechless";
      const int d = s_.DieValue[1];
      // The first open row in this order takes the roll, starting with the upper row of the face
      // itself: five fours write 20 in Fours, or 40 in Large straight if Fours is used. The
      // straights and Full house get their fixed scores although the dice don't show them.
      if (RowEmpty(card::UpperRow(d))) {
        PcWriteRow(card::UpperRow(d), static_cast<single>(5 * d));
      } else if (RowEmpty(card::LargeStraight)) {
        s_.TurnCard[card::LargeStraight] = " 40";
      } else if (RowEmpty(card::FullHouse)) {
        s_.TurnCard[card::FullHouse] = " 25";
      } else if (RowEmpty(card::FourOfAKind)) {
        PcWriteRow(card::FourOfAKind, static_cast<single>(5 * d));
      } else if (RowEmpty(card::SmallStraight)) {
        s_.TurnCard[card::SmallStraight] = " 30";
      } else if (RowEmpty(card::ThreeOfAKind)) {
        PcWriteRow(card::ThreeOfAKind, static_cast<single>(5 * d));
      } else {
        bool written = false;
        // The upper row of the rolled face is already used here, so any open upper row belongs to
        // another face and gets 0.
        for (s_.PcRow = card::Aces; s_.PcRow <= card::Sixes; s_.PcRow = s_.PcRow + 1) {
          if (RowEmpty(static_cast<int>(s_.PcRow))) {
            s_.TurnCard[static_cast<std::size_t>(s_.PcRow)] = " 0";
            written = true;
            break;
          }
        }
        // Every other row used: Chance is the one left, and a turn never ends without a row.
        if (!written && RowEmpty(card::Chance)) ScoreChance();
      }
      PcScoreAndEnd();
      return true;
    }
    s_.TurnCard[card::Pentoro] = " 50";
  }
  if (RowEmpty(card::Pentoro)) {
    ScorePentoro();
    if (PcRowReads(card::Pentoro, 50)) {
      s_.PcRemark = "  PENTORO !!! ";
      PcScoreAndEnd();
      return true;
    }
    // A 0 left by the trial would count as a used row, so the cell is emptied to keep it open for
    // later rolls.
    if (PcRowReads(card::Pentoro, 0)) s_.TurnCard[card::Pentoro] = EmptyCell;
  }
  return false;
}

bool Game::PcSmallStraight() {
  if (!RowEmpty(card::SmallStraight)) return false;
  // ScoreStraight serves both straights and CodeKey selects the row, so it must be set before the
  // call.
  s_.CodeKey = "S";
  ScoreStraight();
  if (PcRowReads(card::SmallStraight, 30)) {
    s_.PcRemark = " A small one  ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(card::SmallStraight, 0)) s_.TurnCard[card::SmallStraight] = EmptyCell;
  return false;
}

bool Game::PcFullHouse() {
  if (!RowEmpty(card::FullHouse)) return false;
  ScoreFullHouse();
  if (PcRowReads(card::FullHouse, 25)) {
    s_.PcRemark = "  Full house  ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(card::FullHouse, 0)) s_.TurnCard[card::FullHouse] = EmptyCell;
  return false;
}

// Returns true both when it asks for another roll and when it scores; ScoreDone tells the turn
// loop which it was. False leaves the row empty for the steps after it.
bool Game::PcFourOfAKind() {
  // Only a free Four of a kind row is tried: a scored one must never be overwritten.
  if (!RowEmpty(card::FourOfAKind)) return false;
  ScoreFourOfAKind();
  const int quad = static_cast<int>(s_.QuadFace);
  // With rolls left, the odd die is thrown in the hope of a fifth: 4 4 4 4 2 marks only the 2. The
  // trial score is cleared first, as nothing is decided yet.
  if (!FiveAlike() && s_.RollCount < 3 && RowValue(card::FourOfAKind) > 0) {
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] != quad) PcMarkDie(i);
    }
    s_.TurnCard[card::FourOfAKind] = EmptyCell;
    PcRoll();
    return true;
  }

  // The same remark is not given twice running. It is set before the row is chosen, and is
  // replaced below if the four stays in its own row.
  if (s_.PcRemark == " Extra up top ") {
    PickRemark();
  } else {
    s_.PcRemark = " Extra up top ";
  }
  const single total = RowValue(card::UpperTotal), face = s_.QuadFace;
  if (RowValue(card::FourOfAKind) > 0 && RowEmpty(card::UpperRow(quad))) {
    bool upper = false;
    // With 43 in the upper total, four fives reach 43 + 20 = 63 and go up top. With 40 they reach
    // only 60, so they go up only before round 10 and only if QuadUpUsed is not yet 1.
    if (total + 4 * face >= kBonusLine || face < 4 ||
        (s_.QuadUpUsed != 1 && s_.RoundNumber < 11 && face == 4)) {
      upper = true;
    } else if (s_.QuadUpUsed != 1 && s_.RoundNumber < 10 && (face == 5 || face == 6)) {
      upper = true;
      s_.QuadUpUsed = 1;  // one four of fives or sixes per game goes up top
    }
    if (upper) {
      // The dice are counted because five alike can also get here: five fours must write 20, not
      // 16.
      int shown = 0;
      for (int i = 1; i <= 5; ++i) shown += s_.DieValue[static_cast<std::size_t>(i)] == quad;
      // The trial score has to go before PcScoreAndEnd updates the totals, or one roll would fill
      // two rows.
      s_.TurnCard[card::FourOfAKind] = EmptyCell;
      PcWriteRow(card::UpperRow(quad), face * static_cast<single>(shown));
      PcScoreAndEnd();
      return true;
    }
  }
  if (RowValue(card::FourOfAKind) > 0) {
    s_.PcRemark = "Four of a kind";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(card::FourOfAKind, 0)) s_.TurnCard[card::FourOfAKind] = EmptyCell;
  return false;
}

// Works like PcFourOfAKind: trial score, reroll of the other dice while rolls remain, then the
// choice between the upper row and this one.
bool Game::PcThreeOfAKind() {
  if (!RowEmpty(card::ThreeOfAKind)) return false;
  ScoreThreeOfAKind();
  const int triple = static_cast<int>(s_.TripleFace);
  if (!FiveAlike() && s_.RollCount < 3 && RowValue(card::ThreeOfAKind) > 0) {
    for (s_.PcDie = 1; s_.PcDie <= 5; s_.PcDie = s_.PcDie + 1) {
      const int i = static_cast<int>(s_.PcDie);
      if (s_.DieValue[static_cast<std::size_t>(i)] != triple) PcMarkDie(i);
    }
    s_.TurnCard[card::ThreeOfAKind] = EmptyCell;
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
  const single total = RowValue(card::UpperTotal), face = s_.TripleFace;
  if (RowValue(card::ThreeOfAKind) > 0 && RowEmpty(card::UpperRow(triple))) {
    // Apart from the bonus-line test, ones to threes go up in any round, fours and fives through
    // round 10, and sixes through round 9.
    const bool upper = total + 3 * face == kBonusLine || face < 4 ||
                       (s_.RoundNumber < 11 && (face == 4 || face == 5)) ||
                       (s_.RoundNumber < 10 && face == 6);
    if (upper) {
      s_.TurnCard[card::ThreeOfAKind] = EmptyCell;
      // TripleCount holds all dice of the face, so four fives write 20 here.
      PcWriteRow(card::UpperRow(triple), static_cast<single>(s_.TripleCount) * face);
      PcScoreAndEnd();
      return true;
    }
  }
  if (RowValue(card::ThreeOfAKind) > 0) {
    s_.PcRemark = "There's three ";
    PcScoreAndEnd();
    return true;
  }
  if (PcRowReads(card::ThreeOfAKind, 0)) s_.TurnCard[card::ThreeOfAKind] = EmptyCell;
  return false;
}

// Relies on PcUpperSection having just run PcFaceEvaluation, which sets BestFace and BestCount.
// Both are held by reference, so changing b or c below changes the stored values and what write_b
// writes. False passes the roll on to PcSacrifice.
bool Game::PcThirdRoll() {
  if (s_.RollCount != 3) return false;
  single& b = pc_eval_.BestFace;
  single& c = s_.BestCount;
  const single total = RowValue(card::UpperTotal), sum = static_cast<single>(DiceSum());
  auto row_b = [&] { return card::UpperRow(static_cast<int>(b)); };
  auto write_b = [&] {
    PcWriteRow(row_b(), b * c);
    PcScoreAndEnd();
    return true;
  };

  // A row that secures the bonus is taken first: 51 in the upper total and three fours make 63.
  if (total + b * c >= kBonusLine && RowEmpty(row_b())) return write_b();
  // Applies to a four, five or six whose row is used or that shows fewer than three times. Chance
  // takes the roll only from a sum of 23 upwards.
  if (total + b * c < kBonusLine && b > 3 && (!RowEmpty(row_b()) || c < 3)) {
    if (sum > 22 && RowEmpty(card::Chance)) {
      PcWriteRow(card::Chance, sum);
      PcScoreAndEnd();
      return true;
    }
    // A poor high face: rather a low upper row (the Aces before the Twos).
    if (RowEmpty(card::Twos)) c = s_.FaceCount[2], b = 2;
    if (RowEmpty(card::Aces)) c = s_.FaceCount[1], b = 1;
  }
  if (RowEmpty(card::Aces)) {
    // Fewer than three threes, or a single two, give way to an open Aces row, where a low score
    // costs less.
    if (c < 3 && b == 3) b = 1, c = s_.FaceCount[1];
    if (c == 1 && b == 2) b = 1, c = s_.FaceCount[1];
  }
  // Still a weak high face, or no die of the chosen face: Chance now takes any sum, and from round
  // 9 an open Pentoro row is given up instead.
  if ((c < 3 && b > 3) || c == 0) {
    if (RowEmpty(card::Chance)) {
      PcWriteRow(card::Chance, sum);
      PcScoreAndEnd();
      return true;
    }
    if (s_.RoundNumber > 8 && RowEmpty(card::Pentoro)) {
      s_.TurnCard[card::Pentoro] = " 0";
      PcScoreAndEnd();
      return true;
    }
  }
  s_.OpenUpper = 0;
  for (s_.PcUpperRow = card::Aces; s_.PcUpperRow <= card::Sixes; s_.PcUpperRow = s_.PcUpperRow + 1)
    if (RowEmpty(static_cast<int>(s_.PcUpperRow))) s_.OpenUpper = s_.OpenUpper + 1;
  // The bonus is still within reach of a three of this face: keep the row for it.
  if (total < kBonusLine && total + 3 * b >= kBonusLine && (s_.OpenUpper == 1 || b > 3) &&
      total + b * c < kBonusLine)
    return false;
  // When even four of the face would miss the bonus in the last open upper row, there is nothing
  // to hold it for: 40 plus four fives is only 60.
  if (s_.OpenUpper == 1 && total + 4 * b < kBonusLine) return write_b();
  // Aces and Twos may be written with no matching die, for 0; a higher face needs at least one.
  if ((b < 3 || c != 0) && RowEmpty(row_b())) return write_b();
  return false;
}

// The last resort, which ends the turn on every path. It gives up Chance first, then the lower
// rows from Pentoro down to Three of a kind, and the upper rows last.
void Game::PcSacrifice() {
  if (RowEmpty(card::Chance)) {
    ScoreChance();
    PcScoreAndEnd();
    return;
  }
  for (s_.PcRow = card::Pentoro; s_.PcRow >= card::ThreeOfAKind; s_.PcRow = s_.PcRow - 1) {
    const int row = static_cast<int>(s_.PcRow);
    // The Small straight stays open while Four of a kind or Full house is.
    if (row == card::SmallStraight && RowEmpty(card::SmallStraight) &&
        (RowEmpty(card::FourOfAKind) || RowEmpty(card::FullHouse)))
      continue;
    if (RowEmpty(row)) {
      s_.TurnCard[static_cast<std::size_t>(row)] = " 0";
      PcScoreAndEnd();
      return;
    }
  }
  for (s_.PcRow = card::Aces; s_.PcRow <= card::Sixes; s_.PcRow = s_.PcRow + 1) {
    const int row = static_cast<int>(s_.PcRow);
    if (RowEmpty(row)) {
      // The row number is also the face, so two threes write 6 in row 3. FaceCount can be relied
      // on here because PcFaceEvaluation clears counts only for rows already used.
      PcWriteRow(row, static_cast<single>(row) * s_.FaceCount[static_cast<std::size_t>(row)]);
      PcScoreAndEnd();
      return;
    }
  }
  // Reached only when no row is open; ScoreDone must still be set and the totals brought up to
  // date.
  PcScoreAndEnd();
}

}  // namespace pentoro
