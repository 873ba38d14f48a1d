// Random typing never leaves the card or the dice in a state the rules do not allow.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "Harness.h"

using scenario::Result;
using scenario::RunPentoro;

namespace {

// Folds the digits of a cell into a number and skips the rest, so " 25" gives 25. A blank cell
// gives 0, the same as a written zero, which lets the sums below run over unfinished cards.
int Value(const std::string& cell) {
  int v = 0;
  for (char c : cell)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

TEST(RandomKeys, CardAndDiceStayLegal) {
  const std::vector<std::string> alphabet = {
      "R", "r",       "S",     "s", "U",    "u",    "N",       "n",     "1", "2",
      "3", "4",       "5",     "6", "T",    "F",    "H",       "L",     "P", "C",
      "x", "<Enter>", "<Esc>", "q", "<Up>", "<F6>", "<Space>", "<Bksp>"};
  // A written cell has one leading blank, digits and optional padding, as in " 15".
  const std::regex written("^ [0-9]+ *$");
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    // Seeds 3, 6, 9 and 12 play with two players, the others with one.
    std::string keys = seed % 3 == 0 ? "2Ann<Enter>Bob<Enter>n" : "1Ann<Enter>n";
    // The generator's raw output is reduced by hand because its sequence is fixed by the C++
    // standard, while that of the library's distributions is not: a failing seed gives the same
    // keys everywhere.
    for (int i = 0; i < 400; ++i) keys += alphabet[random() % alphabet.size()];
    const Result run = RunPentoro(keys, {"--seed", std::to_string(seed), "--max-time", "2000"});
    // Stops at the first failed run, before its state is read.
    ASSERT_EQ(run.status, 0) << "seed " << seed << ": " << run.stderr_text;
    const auto& s = run.state;
    EXPECT_LE(s["RollCount"].get<double>(), 3) << seed;
    int marks = 0;
    for (int i = 1; i <= 5; ++i) {
      const int face = s["DieValue"][i];
      EXPECT_TRUE(face >= 1 && face <= 6) << seed;
      marks += s["DiscardMark"][i].get<int>();
    }
    // Slot 0 is a flag and not a count: three marked dice still give 1.
    EXPECT_EQ(s["DiscardMark"][0].get<int>(), marks > 0 ? 1 : 0) << seed;
    const int players = s["PlayerCount"];
    for (int p = 1; p <= players; ++p) {
      const auto& card = s["ScoreCard"][p];
      for (int row = 1; row <= 20; ++row) {
        const std::string cell = card[row];
        EXPECT_TRUE(cell == "     " || std::regex_match(cell, written) ||
                    (row == 16 && std::regex_match(cell, std::regex("^ *[0-9]+$"))))
            << "seed " << seed << " player " << p << " row " << row << ": '" << cell << "'";
      }
      // The totals are worked out again from the single lines. With 63 in rows 1 to 6 and 100 in
      // rows 7 to 14, row 17 must read 63, row 18 the bonus of 35, row 15 100 and row 16 198. With
      // 62 above, the bonus is 0 and row 16 reads 162.
      int upper = 0, lower = 0;
      for (int row = 1; row <= 6; ++row) upper += Value(card[row]);
      for (int row = 7; row <= 14; ++row) lower += Value(card[row]);
      EXPECT_EQ(Value(card[17]), upper) << seed;
      EXPECT_EQ(Value(card[18]), upper >= 63 ? 35 : 0) << seed;
      EXPECT_EQ(Value(card[15]), lower) << seed;
      EXPECT_EQ(Value(card[16]), lower + upper + (upper >= 63 ? 35 : 0)) << seed;
    }
  }
}

}  // namespace
