// The computer playing whole turns: alone for a whole game, and after a human's turn.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Result;
using scenario::RunPentoro;

namespace {

constexpr double kPcDelay = 1.03;    // the start speed
constexpr double kTick = 0.0549255;  // the clock's resolution: a pause may end a tick early

// Times of the dice clicks, and whether another sound came between a click and the next.
struct Click {
  double at;
  bool after_other_sound;
};

std::vector<Click> Clicks(const Result& run) {
  std::vector<Click> clicks;
  bool other = false;
  for (const std::string& line : run.trace) {
    if (line.find(" tone ") == std::string::npos) continue;
    if (line.find(" tone 800 0.15") == std::string::npos) {
      other = true;
      continue;
    }
    clicks.push_back({std::stod(line), other});
    other = false;
  }
  return clicks;
}

// The silences between dice clicks longer than `shortest` seconds (silences broken by another
// sound, such as a banner, are left out).
std::vector<double> Silences(const std::vector<Click>& clicks, double shortest = 0.3) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < clicks.size(); ++i) {
    const double gap = clicks[i].at - clicks[i - 1].at;
    if (gap > shortest && !clicks[i].after_other_sound) gaps.push_back(gap);
  }
  return gaps;
}

bool Near(double value, double expected) {
  return value > expected - kTick - 0.01 && value < expected + kTick + 0.01;
}

// Every text the computer's remark can hold in a game it plays alone.
const std::set<std::string> kAloneRemarks = {
    "You will lose ", "Could be worse", " I'll take it ", " Place a bet? ", " What's next? ",
    "I can see you ", "  Bit by bit  ", "  Next time   ", "Pentoro please", "   Victory    ",
    " I'll be back ", "  Let me out! ", " Bit Bit Byte ", "Need some luck", "Love this game",
    "  PENTORO !!! ", " GOT YA NOW ! ", " AWESOME GAME ", "I'm speechless", " A large one  ",
    " A small one  ", "  Full house  ", " Extra up top ", "Four of a kind", "Need it up top",
    "There's three "};

int Value(const std::string& cell) {
  const auto digit = cell.find_first_not_of(' ');
  return digit == std::string::npos ? 0 : std::stoi(cell.substr(digit));
}

TEST(ComputerScenario, PlaysAWholeGameAlone) {
  // The first turn is over after at most three rolls, about 3.2 s in; its remark then stays
  // up through the pause of twice the delay.
  const std::string keys = "1PC<Enter><wait 4><text remark.txt><state remark.json>";
  const std::vector<std::string> args = {"--seed", "7", "--max-time", "3000", "--idle", "5"};
  const Result run = RunPentoro(keys, args);
  ASSERT_EQ(run.status, 0) << run.stderr_text;

  // Every box of the card written, one per round, and the totals agree with them.
  const auto& cells = run.state["ScoreCard"][1];
  EXPECT_EQ(cells[card::Name], "PC    ");
  EXPECT_EQ(run.state["RoundNumber"], 13);
  int upper = 0, lower = 0;
  for (int row = card::Aces; row <= card::Chance; ++row) {
    const std::string cell = cells[row];
    EXPECT_NE(cell, "     ") << "row " << row;
    (row <= card::Sixes ? upper : lower) += Value(cell);
  }
  lower += Value(cells[card::BonusPentoro]);
  EXPECT_EQ(Value(cells[card::UpperTotal]), upper);
  EXPECT_EQ(Value(cells[card::GrandTotal]), upper + (upper >= 63 ? 35 : 0) + lower);

  // The remark of the first turn in its box, as the state held it.
  const nlohmann::json mid = nlohmann::json::parse(scenario::ReadFile(run.File("remark.json")));
  const std::string remark = mid["PcRemark"];
  EXPECT_EQ(kAloneRemarks.count(remark), 1u) << '"' << remark << '"';
  Result snapshot;
  snapshot.text = scenario::ReadFile(run.File("remark.txt"));
  EXPECT_EQ(snapshot.At(7, 29, 14), remark) << snapshot.Row(7);

  // A pause of the delay before every roll, and twice the delay after every turn.
  const std::vector<Click> clicks = Clicks(run);
  ASSERT_FALSE(clicks.empty());
  EXPECT_TRUE(Near(clicks.front().at, kPcDelay)) << clicks.front().at;
  int rolls_after_pause = 0, turn_ends = 0;
  for (const double gap : Silences(clicks)) {
    if (Near(gap, kPcDelay)) {
      ++rolls_after_pause;
    } else if (Near(gap, 2 * kPcDelay)) {
      ++turn_ends;
    } else {
      ADD_FAILURE() << "a silence of " << gap << " s";
    }
  }
  EXPECT_EQ(turn_ends, 13);
  EXPECT_GE(rolls_after_pause + 1, 13);  // the first roll's pause is checked above
  EXPECT_LE(rolls_after_pause + 1, 39);

  // The same seed and script play the same game.
  const Result again = RunPentoro(keys, args);
  EXPECT_EQ(again.state["ScoreCard"][1], cells);
  EXPECT_EQ(again.trace, run.trace);
}

TEST(ComputerScenario, ItsTurnAfterAHumanNeedsNoKey) {
  // Ann rolls once, scores Chance and presses Next; the computer then plays its turn and the
  // game waits in Ann's second turn.
  const Result run = RunPentoro("1Ann<Enter>yRSCN", {"--seed", "3", "--idle", "5"});
  ASSERT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.state["RoundNumber"], 2);
  EXPECT_EQ(run.state["CurrentPlayer"], 1);
  EXPECT_EQ(run.state["PcPlaying"], 0);
  int used = 0;
  for (int row = card::Aces; row <= card::Chance; ++row)
    used += run.state["ScoreCard"][2][row] != "     ";
  EXPECT_EQ(used, 1);
  EXPECT_NE(run.state["ScoreCard"][1][card::Chance], "     ");

  // Ann's clicks come at once; the computer's rolls each after a pause of the delay, and the
  // dice are blanked twice the delay after its score.
  const std::vector<double> gaps = Silences(Clicks(run));
  ASSERT_GE(gaps.size(), 2u);
  for (std::size_t i = 0; i + 1 < gaps.size(); ++i)
    EXPECT_TRUE(Near(gaps[i], kPcDelay)) << "silence " << i << ": " << gaps[i];
  EXPECT_TRUE(Near(gaps.back(), 2 * kPcDelay)) << gaps.back();
}

}  // namespace
