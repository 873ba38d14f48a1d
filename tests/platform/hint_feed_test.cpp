// The advisor's hints as the front ends ask for them: when the feed wakes a sleeping back end.
#include "platform/realtime/HintFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using pentoro::HintFeed;

// Hints on with the table in hand: a hint changes only with the game, which the back end asks
// about at its key reads, so the feed never wakes it; while the table is being solved it
// wakes at the poll interval until the table comes in, and once after a key read that came
// too soon after the last ask (the game moved on, the hint shown may be stale).
TEST(HintFeed, WakesOnlyWhileTheTableIsSolvedOrAnAskWasPutOff) {
  std::string hint = pentoro::kHintSolving;
  int asked = 0;
  HintFeed feed(0.25);
  feed.SetSource([&] {
    ++asked;
    return hint;
  });
  EXPECT_TRUE(std::isinf(feed.NextAskAt())) << "hints off";
  EXPECT_EQ(feed.Toggle(1.0), pentoro::kHintSolving);
  EXPECT_DOUBLE_EQ(feed.NextAskAt(), 1.25) << "solving: woken to see the table come in";
  EXPECT_EQ(feed.Poll(1.25), std::nullopt) << "still solving";
  hint = "throw die 5 again: 285.28";
  EXPECT_EQ(feed.Poll(1.5), hint);
  EXPECT_TRUE(std::isinf(feed.NextAskAt())) << "the table is in: no more wake-ups";
  EXPECT_EQ(feed.Poll(1.625), std::nullopt) << "too soon";
  EXPECT_DOUBLE_EQ(feed.NextAskAt(), 1.75) << "the put-off ask is made up for";
  hint = "score 12 in Sixes: 240.10";
  EXPECT_EQ(feed.Poll(1.75), hint);
  EXPECT_TRUE(std::isinf(feed.NextAskAt()));
  EXPECT_EQ(feed.Poll(5.0), std::nullopt) << "unchanged";
  EXPECT_TRUE(std::isinf(feed.NextAskAt()));
  EXPECT_EQ(feed.Toggle(6.0), "");
  EXPECT_TRUE(std::isinf(feed.NextAskAt()));
  EXPECT_EQ(asked, 5);
}

}  // namespace
