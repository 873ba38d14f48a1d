// UpdateTotals: the card's upper total, bonus, sub-total, lower total and grand total.
#include <cmath>
#include <cstdint>

#include "game/Game.h"

namespace pentoro {

// Turns card text into numbers and back, and derives the totals from the cells. WholeValue skips
// blanks and NULs even between digits, stops at any other character, gives 0 when it finds no
// digits and holds at the int64 maximum instead of overflowing. UpdateTotals reads and writes
// s_.TurnCard through these helpers, so it can be run again after any cell changes.
std::int64_t WholeValue(const text& t) {
  constexpr std::int64_t kMax = INT64_MAX;
  std::int64_t value = 0;
  bool negative = false, started = false;
  for (const char c : t) {
    if (c == ' ' || c == '\0') continue;
    if (!started && (c == '-' || c == '+')) {
      negative = c == '-';
      started = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    started = true;
    const int digit = c - '0';
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

double Val(const text& t) { return static_cast<double>(WholeValue(t)); }

// The leading blank keeps a place for the sign: 35 gives " 35" and -5 gives "-5".
text NumberText(double value) {
  const long long whole = std::llrint(value);
  return whole < 0 ? std::to_string(whole) : " " + std::to_string(whole);
}

text PadRight(const text& t, std::size_t width) {
  return t.size() >= width ? t : t + text(width - t.size(), ' ');
}

text PadLeft(const text& t, std::size_t width) {
  return t.size() >= width ? t : text(width - t.size(), ' ') + t;
}

void Game::UpdateTotals() {
  auto& cells = s_.TurnCard;
  auto value = [&](int row) {
    return static_cast<single>(Val(cells[static_cast<std::size_t>(row)]));
  };
  auto write = [&](int row, single v) { cells[static_cast<std::size_t>(row)] = NumberText(v); };

  single lower = 0;
  for (int row = card::ThreeOfAKind; row <= card::BonusPentoro; ++row) lower += value(row);
  write(card::LowerTotal, lower);
  single upper = 0;
  for (int row = card::Aces; row <= card::Sixes; ++row) upper += value(row);
  write(card::UpperTotal, upper);
  // The bonus must be stored before the sub-total reads it back: an upper total of 63 gives 63 +
  // 35 = 98, while 62 stays 62.
  cells[card::UpperBonus] = upper >= 63 ? " 35" : " 0";
  write(card::SubTotal, upper + value(card::UpperBonus));
  write(card::GrandTotal, value(card::LowerTotal) + value(card::SubTotal));
  // An unearned bonus and a zero total show blank.
  for (int row = card::BonusPentoro; row <= card::SubTotal; ++row)
    if (value(row) == 0) cells[static_cast<std::size_t>(row)] = EmptyCell;
}

}  // namespace pentoro
