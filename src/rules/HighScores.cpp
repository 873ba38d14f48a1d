// The high-score file "pentoro.cnf" and its two tables: the ten best games (records 1 to 10)
// and the games, sums and averages of up to nine players (records 11 to 19; their averages
// live in the tails of records 1 to 9). Record 20 is read and never written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/Game.h"

namespace pentoro {

namespace {

// The largest magnitude whose decimal text, with its sign place, fits a 10-byte field.
constexpr std::int64_t kFieldLimit = 999'999'999;

// Field `index` (0, 1 or 2) of a 30-byte entry: games or date, name, sum or score.
text Field(const text& entry, std::size_t index) {
  return PadRight(entry, 30).substr(index * 10, 10);
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// A number as the game prints it, held to what a 10-byte field can take, so that odd file
// contents never widen a record.
text WholeText(std::int64_t value) {
  return NumberText(static_cast<double>(std::clamp(value, -kFieldLimit, kFieldLimit)));
}

// `t` right-aligned in a 10-byte field (its last 10 bytes if it is longer).
text Right10(const text& t) { return t.size() > 10 ? t.substr(t.size() - 10) : PadLeft(t, 10); }

std::int64_t FloorDivide(std::int64_t sum, std::int64_t games) {
  std::int64_t quotient = sum / games;
  if (sum % games != 0 && (sum < 0) != (games < 0)) --quotient;
  return quotient;
}

}  // namespace

void Game::LoadHighScores() {
  auto file = pc_.OpenRecordFile("pentoro.cnf", 40, 20);
  ReadHighScores(*file);
  file->Close();
  tables_unsaved_ = false;
}

void Game::ReadHighScores(const RecordFile& file) {
  for (s_.RecordNumber = 1; s_.RecordNumber <= 20; s_.RecordNumber = s_.RecordNumber + 1) {
    const auto n = static_cast<std::size_t>(s_.RecordNumber);
    s_.RecordBuffer = file.Get(static_cast<int>(n));
    s_.RecordText = s_.RecordBuffer;
    s_.HighScoreName[n] = s_.RecordText.substr(0, 30);
    s_.HighScoreTail[n] = s_.RecordText.substr(30, 10);
  }
}

void Game::UpdateHighScores() {
  // The file is held from a fresh read to the write: games that end together in one directory
  // each add their results to what the others wrote, and the list shows what is written.
  auto file = pc_.OpenRecordFileForUpdate("pentoro.cnf", 40, 20);
  if (file->Readable() && !tables_unsaved_) ReadHighScores(*file);
  const auto count = static_cast<std::size_t>(s_.PlayerCount);
  for (std::size_t p = 1; p <= count; ++p) {
    // The standings pad the card's total with blanks after it; the file holds the number's
    // text, right-aligned where it is a score or a sum.
    const text total = TrimRight(s_.ScoreCard[p][card::GrandTotal]);
    EnterTopScore(s_.ScoreCard[p][card::Name], total);
    EnterPlayerStats(s_.ScoreCard[p][card::Name], total);
  }
  const bool new_high = s_.HighScoreNew[1] == 1;
  DrawHighScoreList();
  if (s_.ColorDisplay == 1) pc_.Screen(s_.ScreenMode, 1, 1);
  WriteHighScores(*file);
  if (new_high) ShowNewHigh();
}

void Game::EnterTopScore(const text& name, const text& total) {
  const std::int64_t value = WholeValue(total);
  std::size_t pos = 0;
  for (std::size_t k = 1; k <= 10 && pos == 0; ++k)
    if (WholeValue(Field(s_.HighScoreName[k], 2)) < value) pos = k;
  if (pos == 0) return;  // a result equal to a stored one goes below it
  // Only the entries move; the tails (the averages) stay with their records.
  for (std::size_t k = 10; k > pos; --k) {
    s_.HighScoreName[k] = s_.HighScoreName[k - 1];
    s_.HighScoreNew[k] = s_.HighScoreNew[k - 1];
  }
  s_.HighScoreName[pos] = PadRight(pc_.Date(), 10).substr(0, 10) + Right10(name) + Right10(total);
  s_.HighScoreNew[pos] = 1;
}

void Game::EnterPlayerStats(const text& name, const text& total) {
  const text name10 = Right10(name);
  for (std::size_t j = 11; j <= 19; ++j) {
    text& entry = s_.HighScoreName[j];
    text& average = s_.HighScoreTail[j - 10];
    const std::int64_t games = WholeValue(Field(entry, 0));
    // An entry with no games (or a count below that) is free, whatever name it holds.
    if (games <= 0) {
      entry = "         1" + name10 + Right10(total);
      average = total;
      return;
    }
    if (Field(entry, 1) == name10) {
      const std::int64_t played = std::min(SaturatingAdd(games, 1), kFieldLimit);
      const std::int64_t sum = std::clamp(
          SaturatingAdd(WholeValue(Field(entry, 2)), WholeValue(total)), -kFieldLimit, kFieldLimit);
      average = WholeText(FloorDivide(sum, played));
      entry = Right10(WholeText(played)) + Field(entry, 1) + Right10(WholeText(sum));
      return;
    }
  }
  // Nine other names hold the table: this player's games are not counted.
}

void Game::DrawHighScoreList() {
  pc_.Cls();
  Box(1, 1, 639, 319, s_.FillDark);
  Box(28, 109, 317, 242, s_.FillGreen);
  Box(331, 109, 620, 242, s_.FillGreen);
  Box(33, 112, 312, 238, s_.FillBlack);
  Box(336, 112, 615, 238, s_.FillBlack);
  Box(25, 80, 623, 101, s_.FillWhite);
  Box(228, 40, 394, 57, s_.FillCyan);
  SetTextColor(11);
  PrintAt(4, 30, "Play again (Y or N)?");
  SetTextColor(15);
  PrintAt(7, 5, "     Games    Player   Average     ");
  PrintAt(7, 43, "         HIGH SCORE LIST           ");
  SetTextColor(2);
  // Only nine lines of each table fit; the tenth best game is kept but not shown.
  for (std::size_t k = 1; k <= 9; ++k) {
    const int row = static_cast<int>(k) + 8;
    text& average = s_.HighScoreTail[k];
    if (average.size() < 8) average = PadRight(average, 10);
    PrintAt(row, 5, s_.HighScoreName[k + 10].substr(0, 20) + "     " + average);
    const bool is_new = s_.HighScoreNew[k] == 1;
    if (is_new) SetTextColor(15);
    PrintAt(row, 43, NumberText(static_cast<double>(k)) + " ");
    PrintAt(row, 47, s_.HighScoreName[k] + " ");
    if (is_new) {
      SetTextColor(s_.ListTextColor);
      s_.HighScoreNew[k] = 0;
    }
  }
}

void Game::WriteHighScores(RecordFile& file) {
  for (int n = 1; n <= 19; ++n) {
    const auto i = static_cast<std::size_t>(n);
    file.Put(n, PadRight(s_.HighScoreName[i] + s_.HighScoreTail[i], 40));
  }
  // The game goes on without the file: the tables stay in memory for this run.
  tables_unsaved_ = !file.Close();
  const std::string problem = tables_unsaved_ ? file.Error() : "";
  if (!problem.empty() && problem != write_problem_) pc_.ReportProblem("pentoro: " + problem);
  write_problem_ = problem;
}

void Game::ShowNewHigh() {
  Box(244, 278, 378, 295, s_.FillCyan);
  s_.TrimmedName = TrimRight(s_.WinnerName);
  const double length = static_cast<double>(s_.TrimmedName.size());
  const auto pad = static_cast<std::size_t>(std::max(0.0, std::nearbyint(8 - (length + 9) / 2)));
  const text line = PadRight(text(pad, ' ') + "New High " + s_.TrimmedName, 16);
  // Seven flashes, each with a tone a step lower: 1568 Hz down to 978 Hz.
  for (single freq = 1568; freq > 880; freq -= 98.29f) {
    SetTextColor(11);
    PrintAt(21, 32, line);
    Pause(0.2);
    SetTextColor(4);
    PrintAt(21, 32, line);
    Pause(0.2);
    if (s_.SoundOn == 1) pc_.Sound(std::nearbyint(freq), 9);
  }
  SetTextColor(11);
  PrintAt(21, 32, line);
}

}  // namespace pentoro
