// The help and the settings keys called directly: what they leave behind for the routine they
// interrupted.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace card = pentoro::card;

namespace {

class TrapHandlers : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    S().ColorDisplay = 1;
    G().SetUpDisplay();
    S().SoundOn = 1;
    S().SpeedLevel = 3;
    G().DrawBoard();
  }
};

TEST_F(TrapHandlers, HelpDoesNothingOnTheEndOfGameScreens) {
  // With no keys to end the pages a help would wait until the run's idle end.
  S().PageOne = 1;
  const auto drawn = Pc().Display().DrawVersion();
  EXPECT_NO_THROW(G().ShowHelp());
  EXPECT_EQ(Pc().Display().DrawVersion(), drawn);
  EXPECT_EQ(Pc().Display().ShownPage(), 0);
  EXPECT_EQ(S().PageOne, 1);
}

TEST_F(TrapHandlers, SoundAndSpeedPutTheCursorBack) {
  S().PlayerCount = 2;
  S().ScoreCard[2][card::Name] = pentoro::PcName;
  struct Case {
    const char* what;
    void (pentoro::Game::*handler)();
    pentoro::integer entry_player;
    int row_after, foreground_after;
  };
  const Case cases[] = {
      {"sound", &pentoro::Game::ToggleSound, 0, 7, 2},
      {"sound during name entry", &pentoro::Game::ToggleSound, 1, 13, 11},
      {"speed", &pentoro::Game::StepSpeed, 0, 7, 2},
      {"speed during name entry", &pentoro::Game::StepSpeed, 1, 7, 2},
  };
  for (const Case& c : cases) {
    S().EntryPlayer = c.entry_player;
    Pc().Locate(7, 33);
    (G().*c.handler)();
    EXPECT_EQ(Pc().CursorRow(), c.row_after) << c.what;
    EXPECT_EQ(Pc().CursorColumn(), 33) << c.what;
    EXPECT_EQ(Pc().Display().Foreground(), c.foreground_after) << c.what;
    EXPECT_EQ(S().MessagePending, 1) << c.what;
  }
  EXPECT_EQ(S().SpeedCursorRow, 7);
  EXPECT_EQ(S().SpeedCursorColumn, 33);
  EXPECT_EQ(S().SpeedLevel, 5);
  EXPECT_FLOAT_EQ(S().PcDelay, 1.7f);
}

}  // namespace
