// Player setup: the count prompt, the name rules and the computer's offer to join.
#include <gtest/gtest.h>

#include "Harness.h"
#include "game/GameState.h"

namespace card = pentoro::card;

using scenario::Result;
using scenario::RunPentoro;

namespace {

// Players count from 1 in the dumped state. The names come back padded with blanks to six
// characters, so expected values must carry the padding too.
std::vector<std::string> Names(const Result& run) {
  std::vector<std::string> names;
  const int count = run.state["PlayerCount"];
  for (int p = 1; p <= count; ++p) names.push_back(run.state["ScoreCard"][p][card::Name]);
  return names;
}

// The keys start with the digit that answers the count prompt, then the names; a final n or y
// answers the computer's offer.
struct NamesCase {
  const char* keys;
  std::vector<std::string> names;
  const char* why;
};

TEST(PlayerSetup, NameRules) {
  const NamesCase cases[] = {
      {"2jOHN<Enter>ab<Enter>n", {"John  ", "Ab    "}, "case fix-up"},
      {"1PC<Enter>", {"PC    "}, "PC alone is the computer"},
      {"1pc<Enter>n", {"Pc    "}, "pc alone is a human"},
      {"1Pc<Enter>n", {"Pc    "}, "Pc alone is a human"},
      {"2PC<Enter>Bob<Enter>n", {"Pc    ", "Bob   "}, "PC among others is a human"},
      {"1a<Enter>b<Enter>n", {"Ab    "}, "one letter is not enough"},
      {"1abcdefg<Enter>n", {"Abcdef"}, "a seventh letter is refused"},
      {"1a1 b!<F12><Enter>n", {"Ab    "}, "non-letters are ignored"},
      {"1ab<Esc>cd<Enter>n", {"Cd    "}, "Escape restarts the name"},
      {"1abc<Bksp><Bksp>x<Enter>n", {"Ax    "}, "Backspace drops letters"},
      {"1<Bksp>ab<Enter>n", {"Ab    "}, "Backspace on an empty name"},
      {"1Ann<Enter>y", {"Ann   ", "PC    "}, "the computer joins"},
  };
  for (const NamesCase& c : cases) {
    const Result run = RunPentoro(c.keys);
    // ASSERT leaves the whole test at the first run that fails, so later cases are not tried; the
    // EXPECT checks below let the loop go on.
    ASSERT_EQ(run.status, 0) << c.why;
    EXPECT_EQ(Names(run), c.names) << c.why;
    EXPECT_EQ(run.state["EntryPlayer"], 0) << c.why;
    // The comparison is case-sensitive: "Pc    " is a human and still gets the blank-card check,
    // as do both cards when the computer joins Ann.
    if (c.names[0] == "PC    ") continue;  // the computer's game is under way
    const int count = run.state["PlayerCount"];
    for (int p = 1; p <= count; ++p)
      for (int r = 1; r <= 20; ++r) EXPECT_EQ(run.state["ScoreCard"][p][r], "     ") << c.why;
  }
}

TEST(PlayerSetup, SixPlayersAndComputerJoiningFive) {
  const Result six = RunPentoro("6aa<Enter>bb<Enter>cc<Enter>dd<Enter>ee<Enter>ff<Enter>");
  EXPECT_EQ(Names(six),
            (std::vector<std::string>{"Aa    ", "Bb    ", "Cc    ", "Dd    ", "Ee    ", "Ff    "}));
  EXPECT_EQ(six.state["RoundNumber"], 1) << "no question: the game began";

  const Result five = RunPentoro("5aa<Enter>bb<Enter>cc<Enter>dd<Enter>ee<Enter>y");
  EXPECT_EQ(five.state["PlayerCount"], 6);
  EXPECT_EQ(five.state["ScoreCard"][6][card::Name], "PC    ");
}

TEST(PlayerSetup, ComputerQuestion) {
  // None of the four keys x, q, 1 and Enter answers the question, so it must still be on the
  // screen when the run ends.
  const Result asking = RunPentoro("1Ann<Enter>xq1<Enter>");
  EXPECT_EQ(asking.At(13, 6, 18), " Can I play too ? ");
  EXPECT_EQ(asking.state["PlayerCount"], 1) << "other keys are ignored";
  const Result no = RunPentoro("1Ann<Enter>N");
  EXPECT_EQ(no.state["PlayerCount"], 1);
  const Result alone = RunPentoro("1PC<Enter>");
  // At least 1, not exactly 1: the computer plays on without keys, so later rounds may have begun
  // by the end of the run.
  EXPECT_GE(alone.state["RoundNumber"], 1) << "no question: the game began";
}

TEST(PlayerSetup, EntryLineShowsNumberAndName) {
  const Result run = RunPentoro("3Ann<Enter>Bo");
  EXPECT_EQ(run.At(13, 6, 19), " Enter player 2 Bo ");
  // The eight blanks after the number show that Escape wiped "Bob" from the screen as well.
  const Result restarted = RunPentoro("1Bob<Esc>");
  EXPECT_EQ(restarted.At(13, 6, 23), " Enter player 1        ");
}

std::size_t Beeps(const Result& run) { return run.Events("tone 1000 2").size(); }

TEST(PlayerSetup, CountPromptBeepsAtBadKeys) {
  // One beep each for 7, 0, x and the Up key.
  EXPECT_EQ(Beeps(RunPentoro("70x<Up>")), 4u);
  EXPECT_EQ(RunPentoro("70x<Up>").state["PlayerCount"], 0);
  EXPECT_EQ(Beeps(RunPentoro("3")), 0u);
}

TEST(PlayerSetup, CountReminderOnceAfterFiveSeconds) {
  // Twelve seconds span two five-second periods, so a reminder that repeated would beep twice.
  const Result run = RunPentoro("<wait 12>", {"--idle", "1"});
  ASSERT_EQ(Beeps(run), 1u);
  for (const std::string& line : run.trace) {
    if (line.find(" tone ") == std::string::npos) continue;
    // A trace line starts with its time in seconds, up to the first space.
    EXPECT_NEAR(std::stod(line.substr(0, line.find(' '))), 5.0, 0.055) << "within one clock tick";
  }
  // Yellow now: the glyph pixels of the prompt's "N" (row 13, column 8).
  const scenario::Picture p = scenario::ReadPng(run.File("out.png"));
  bool yellow = false;
  // Cells are 8 by 14 pixels: row 13 starts at y = 12 * 14 = 168, column 8 at x = 7 * 8 = 56.
  for (int y = 168; y < 182; ++y)
    for (int x = 56; x < 64; ++x) yellow |= p.At(x, y) == 0xFFFF55;
  EXPECT_TRUE(yellow);
  // The short idle time ends this run near 4.95 s, before the reminder is due.
  const Result early = RunPentoro("<wait 4.9>", {"--idle", "0.05"});
  EXPECT_EQ(Beeps(early), 0u);
}

TEST(PlayerSetup, NameBeepsSound) {
  // Enter on a short name and a seventh letter always beep.
  EXPECT_EQ(Beeps(RunPentoro("1a<Enter>")), 1u);
  // Six letters fit, so g and h beep once each.
  EXPECT_EQ(Beeps(RunPentoro("1abcdefgh")), 2u);
  EXPECT_EQ(Beeps(RunPentoro("1ab1<Enter>")), 0u);
}

}  // namespace
