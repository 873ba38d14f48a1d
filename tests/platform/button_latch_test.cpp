// The buttons the game's pointer reads see: a quick click between two reads is seen by the next
// read, once, but not by a read long after it or after the game has polled without reading
// the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/realtime/ButtonLatch.h"

namespace pentoro {
namespace {

// One step of the game and the back end: a press, a release, another kind of poll, or a
// pointer read (and what it must see), at a time in seconds.
struct Step {
  enum Kind { kPress, kRelease, kOtherPoll, kRead } kind;
  double at = 0;
  int bits = 0;  // kPress, kRelease: the buttons; kRead: the buttons the read must see
};

struct Case {
  std::string name;
  std::vector<Step> steps;
};

TEST(ButtonLatchTest, APressCountsForTheNextReadSoonAfterItOnly) {
  using S = Step;
  const double tick = Machine::kTickSeconds;
  const Case cases[] = {
      {"a quick click between two reads is seen once",
       {{S::kRead, 0, 0},
        {S::kPress, 0.01, 1},
        {S::kRelease, 0.02, 1},
        {S::kRead, 0.03, 1},
        {S::kRead, 0.04, 0}}},
      {"a held button is seen until it is released",
       {{S::kPress, 0, 2},
        {S::kRead, 0.01, 2},
        {S::kRead, 5, 2},
        {S::kRelease, 5, 2},
        {S::kRead, 5.01, 0}}},
      {"one key read between the click and the read, as in the game's loops",
       {{S::kPress, 0, 1}, {S::kRelease, 0, 1}, {S::kOtherPoll, 0.01}, {S::kRead, 0.02, 1}}},
      {"a click the game reads late is dropped",
       {{S::kPress, 0, 1}, {S::kRelease, 0.01, 1}, {S::kRead, 3 * tick, 0}}},
      {"a click made while the game polls without reading the mouse is dropped",
       {{S::kPress, 0, 1},
        {S::kRelease, 0, 1},
        {S::kOtherPoll, 0.001},
        {S::kOtherPoll, 0.002},
        {S::kRead, 0.003, 0}}},
      {"a new click after a dropped one counts",
       {{S::kPress, 0, 1},
        {S::kRelease, 0, 1},
        {S::kOtherPoll, 0.01},
        {S::kOtherPoll, 0.02},
        {S::kPress, 0.03, 2},
        {S::kRelease, 0.03, 2},
        {S::kRead, 0.04, 2}}},
      {"a button still held is seen however late the read",
       {{S::kPress, 0, 1}, {S::kOtherPoll, 0.01}, {S::kOtherPoll, 0.02}, {S::kRead, 1, 1}}},
  };
  for (const Case& c : cases) {
    ButtonLatch latch;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case S::kPress:
          latch.Press(step.bits, step.at);
          break;
        case S::kRelease:
          latch.Release(step.bits);
          break;
        case S::kOtherPoll:
          latch.OtherPoll();
          break;
        case S::kRead:
          EXPECT_EQ(latch.Read(step.at), step.bits) << c.name << ", read at " << step.at;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace pentoro
