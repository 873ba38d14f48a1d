// UpdateHighScores, EnterTopScore and EnterPlayerStats: a finished game enters the high scores.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/Game.h"

namespace pentoro {

// The two tables: the ten best games (records 1 to 10) and the games, sums and averages of up
// to nine players (records 11 to 19; their averages live in the tails of records 1 to 9).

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

void Game::UpdateHighScores() {
  // The file is held from a fresh read to the write: games that end together in one directory
  // each add their results to what the others wrote, and the list shows what is written.
  auto file = pc_.OpenRecordFileForUpdate(kHighScoreFile, 40, 20);
  if (file->Readable()) {
    ReadHighScores(*file);
  } else if (!unsaved_games_.empty()) {
    s_.HighScoreName = read_names_;
    s_.HighScoreTail = read_tails_;
  }
  // Games not yet saved go in first, in their order; they were shown as new when they ended.
  const auto shown = s_.HighScoreNew;
  for (const FinishedGame& earlier : unsaved_games_) EnterGame(earlier);
  s_.HighScoreNew = shown;

  FinishedGame game{pc_.Date(), {}};
  const auto count = static_cast<std::size_t>(s_.PlayerCount);
  for (std::size_t p = 1; p <= count; ++p) {
    // The standings pad the card's total with blanks after it; the file holds the number's
    // text, right-aligned where it is a score or a sum.
    game.results.emplace_back(s_.ScoreCard[p][card::Name],
                              TrimRight(s_.ScoreCard[p][card::GrandTotal]));
  }
  EnterGame(game);
  unsaved_games_.push_back(std::move(game));

  const bool new_high = s_.HighScoreNew[1] == 1;
  DrawHighScoreList();
  if (s_.ColorDisplay == 1) pc_.Screen(s_.ScreenMode, 1, 1);
  WriteHighScores(*file);
  if (new_high) ShowNewHigh();
}

void Game::EnterGame(const FinishedGame& game) {
  for (const auto& [name, total] : game.results) {
    EnterTopScore(name, total, game.date);
    EnterPlayerStats(name, total);
  }
}

void Game::EnterTopScore(const text& name, const text& total, const text& date) {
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
  s_.HighScoreName[pos] = PadRight(date, 10).substr(0, 10) + Right10(name) + Right10(total);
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

}  // namespace pentoro
