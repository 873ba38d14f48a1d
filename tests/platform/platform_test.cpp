// The shared machine: key buffer, key traps, the tick clock, the speaker queue, the probes and
// the mouse driver, on a back end whose time the test moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framebuffer_fixture.h"
#include "platform/machine/Platform.h"
#include "support/FakeBackend.h"

namespace pentoro {
namespace {

using ManualBackend = testing_support::FakeBackend;

KeyEvent Key(const std::string& text, int scan = 0, int flags = 0) { return {text, scan, flags}; }
// Counts up from F1's scan code, which works for F1 to F10 only: F11 and F12 do not follow on from
// F10.
KeyEvent Function(int n) { return Key(ExtendedKey(scan::kF1 + n - 1), scan::kF1 + n - 1); }
KeyEvent AltSpace(int locks) {
  return Key(ExtendedKey(scan::kSpace), scan::kSpace, keyflag::kAlt | locks);
}

// Each test gets a fresh machine with a fixed seed on a back end whose clock is the plain field
// `now`. Config is static because the constructor calls it before any member exists.
class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() : pc(backend, testing::InstalledFonts(), Config()) {}
  static MachineConfig Config() {
    MachineConfig c;
    c.seed = 7;
    return c;
  }
  // The traps the game arms: F1..F5 and Alt+Space under the four lock states.
  void ArmGameTraps(std::vector<int>& ran) {
    using namespace keyflag;
    const int flags[] = {kAlt, kAlt | kNumLock, kAlt | kCapsLock, kAlt | kCapsLock | kNumLock};
    // The lock states are part of the flags a trap is matched on, so Alt+Space needs four user
    // keys, 15 to 18, one for each combination of Caps Lock and Num Lock.
    for (int i = 0; i < 4; ++i) pc.DefineUserKey(15 + i, flags[i], scan::kSpace);
    for (int n : {1, 2, 3, 4, 5, 15, 16, 17, 18}) {
      pc.EnableKeyTrap(n);
      // `n` is captured by value because the loop variable is gone when the handler runs; `ran` is
      // captured by reference and must live as long as the test reads keys.
      pc.OnKeyTrap(n, [&ran, n] { ran.push_back(n); });
    }
  }
  // Must stay above `pc`: members are built in the order of declaration and destroyed in reverse,
  // so the back end is there before the machine is given it and goes after it.
  ManualBackend backend;
  Platform pc;
};

TEST_F(PlatformTest, KeyBufferHoldsFifteenKeys) {
  // Sixteen keys, 'a' to 'p', with no read in between: the last one finds the buffer full and is
  // dropped, while the fifteen before it keep their order.
  for (int i = 0; i < 16; ++i) pc.PressKey(Key(std::string(1, static_cast<char>('a' + i))));
  std::string typed;
  for (std::string k; !(k = pc.InKey()).empty();) typed += k;
  EXPECT_EQ(typed, "abcdefghijklmno");
}

TEST_F(PlatformTest, TrappedKeysNeverReachKeyReads) {
  std::vector<int> ran;
  ArmGameTraps(ran);
  // F6 has no trap, so it has to come out of the first key read even though five trapped keys were
  // pressed before it.
  for (int n = 1; n <= 6; ++n) pc.PressKey(Function(n));
  for (int locks :
       {0, keyflag::kNumLock, keyflag::kCapsLock, keyflag::kNumLock | keyflag::kCapsLock})
    pc.PressKey(AltSpace(locks));
  pc.PressKey(AltSpace(keyflag::kLeftShift));  // Shift+Alt+Space is no trap
  EXPECT_EQ(pc.InKey(), ExtendedKey(scan::kF1 + 5));
  EXPECT_EQ(pc.InKey(), ExtendedKey(scan::kSpace));
  EXPECT_EQ(pc.InKey(), "");
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5, 15, 16, 17, 18}));
}

TEST_F(PlatformTest, TrapsRunAtKeyClockPointerAndToneCalls) {
  std::vector<int> ran;
  ArmGameTraps(ran);
  const std::vector<std::function<void()>> calls = {[&] { pc.InKey(); }, [&] { pc.Timer(); },
                                                    [&] { pc.MouseState(); },
                                                    [&] { pc.Sound(1000, 2); }};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    pc.PressKey(Function(2));
    pc.Cls();  // drawing is no trap check
    pc.Randomize();
    // Before call i exactly i handlers have run, so the F2 just pressed is still pending after the
    // drawing and the reseed; the call under test must then run it once.
    EXPECT_EQ(ran.size(), i);
    calls[i]();
    EXPECT_EQ(ran.size(), i + 1) << "call " << i;
  }
}

TEST_F(PlatformTest, AHandlersOwnKeyIsHeldBackOthersRun) {
  std::vector<std::string> log;
  for (int n : {1, 2}) pc.EnableKeyTrap(n);
  int depth = 0, runs = 0;
  pc.OnKeyTrap(1, [&] {
    log.push_back("F1 begin");
    ++depth;
    // Only the first run presses more keys; otherwise each run would queue another F1 and the
    // handler would never stop coming back.
    if (++runs == 1) {
      pc.PressKey(Function(1));  // F1 again while its handler runs
      pc.PressKey(Function(2));
    }
    // Two calls that check traps, made inside the handler: F2 runs nested here, while the pending
    // F1 must wait until "F1 end" is logged. The single key read below is enough to run both
    // rounds of F1.
    pc.InKey();
    pc.Timer();
    --depth;
    log.push_back("F1 end");
  });
  pc.OnKeyTrap(2, [&] { log.push_back(depth ? "F2 inside F1" : "F2"); });
  pc.PressKey(Function(1));
  pc.InKey();
  EXPECT_EQ(log,
            (std::vector<std::string>{"F1 begin", "F2 inside F1", "F1 end", "F1 begin", "F1 end"}));
}

TEST_F(PlatformTest, ClockCountsWholeTicksAndWrapsAtMidnight) {
  backend.start_tod = 100;
  const double t = pc.Timer();
  EXPECT_LE(t, 100);
  EXPECT_GT(t, 100 - Platform::kTickSeconds);
  EXPECT_DOUBLE_EQ(std::fmod(t / Platform::kTickSeconds, 1.0), 0.0);
  backend.now = 0.03;  // less than a tick later the clock may not have moved
  EXPECT_LE(pc.Timer() - t, Platform::kTickSeconds);
  // Two seconds after 86399 is 86401, one second past midnight, so the clock must read at most 1.
  backend.start_tod = 86399;
  backend.now = 2;
  EXPECT_LT(pc.Timer(), 1.01);
}

TEST_F(PlatformTest, ToneWaitsForTheOneSounding) {
  pc.Sound(1000, 2);
  pc.Sound(300, 1);
  // The second tone ends after three ticks, well before 10, so the third finds the speaker silent.
  backend.now = 10;
  pc.Sound(800, 0.15);
  ASSERT_EQ(backend.tone_starts.size(), 3u);
  EXPECT_DOUBLE_EQ(backend.tone_starts[0], 0);
  EXPECT_DOUBLE_EQ(backend.tone_starts[1], 2 * Platform::kTickSeconds);
  EXPECT_DOUBLE_EQ(backend.tone_starts[2], 10) << "a silent speaker starts at once";
}

TEST_F(PlatformTest, ToneThatMustWaitIsAnnouncedAtTheCallAndRunsOnWithoutDrift) {
  // The back end's waits return late; the tones still follow each other at exact multiples
  // of their length, and each one that waits is announced before its wait.
  backend.wait_overshoot = 0.004;
  const double click = 0.15 * Platform::kTickSeconds;  // 8.2 ms
  for (int i = 0; i < 4; ++i) pc.Sound(800, 0.15);
  ASSERT_EQ(backend.tone_starts.size(), 4u);
  // The first tone starts at once and is not announced. The second is announced at 0, is due at
  // one click and starts 4 ms late; the third is announced at that moment and is due at two
  // clicks, counted from the schedule and not from the late start. The lateness therefore stays at
  // 4 ms: the fourth starts at 3 clicks + 4 ms, not + 12 ms.
  EXPECT_EQ(backend.tones_announced, (std::vector<double>{0, click + 0.004, 2 * click + 0.004}));
  EXPECT_DOUBLE_EQ(backend.tone_starts[3], 3 * click + 0.004);
  backend.now = 1;
  pc.Sound(1000, 2);
  EXPECT_EQ(backend.tones_announced.size(), 3u) << "a tone after silence is not announced";
}

TEST_F(PlatformTest, KeyWaitThatReadsNoClockMaySleepUntilInput) {
  const double inf = std::numeric_limits<double>::infinity();
  // The first tick boundary after back-end time 0, for a day clock that starts at 43200. Deadlines
  // are absolute times: the same value is expected again after `now` has moved to 0.001.
  const double next_tick = Platform::kTickSeconds - std::fmod(43200, Platform::kTickSeconds);
  pc.InKey();  // the first wait: nothing known yet about the loop it is in
  pc.InKey();
  pc.InKey();
  backend.now = 0.001;
  pc.Timer();  // a wait that watches the clock, as the player-count prompt does
  pc.InKey();
  pc.Timer();
  pc.InKey();
  pc.InKey();  // it has stopped reading the clock
  pc.PressKey(Key("a"));
  EXPECT_EQ(pc.InKey(), "a");
  pc.InKey();
  // Eight key reads but seven deadlines: the read that returns "a" has its key already and needs
  // no wait. A read is given the tick as its deadline if it is the first or if the clock was read
  // since the previous one, and infinity otherwise.
  const std::vector<double> expected = {next_tick, inf, inf, next_tick, next_tick, inf, inf};
  ASSERT_EQ(backend.key_wait_deadlines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Infinity is checked apart because the difference of two infinities is not a number, which
    // EXPECT_NEAR would reject.
    if (std::isinf(expected[i]))
      EXPECT_TRUE(std::isinf(backend.key_wait_deadlines[i])) << "key read " << i;
    else
      EXPECT_NEAR(backend.key_wait_deadlines[i], expected[i], 1e-9) << "key read " << i;
  }
}

TEST(PlatformProbe, AdaptersAndMouse) {
  const struct {
    Adapter adapter;
    int mode6, mode13;
  } cases[] = {{Adapter::kEga, -1, -1}, {Adapter::kCga, -1, 0}, {Adapter::kMda, 0, 0}};
  for (const auto& c : cases) {
    ManualBackend backend;
    MachineConfig config;
    config.adapter = c.adapter;
    config.mouse = false;
    Platform pc(backend, testing::InstalledFonts(), config);
    EXPECT_EQ(pc.ProbeVideoMode(6), c.mode6);
    EXPECT_EQ(pc.ProbeVideoMode(13), c.mode13);
    EXPECT_EQ(pc.MouseInstalled(), 0);
    EXPECT_EQ(pc.MouseReset().status, 0);
    pc.MouseShow();
    EXPECT_FALSE(pc.PointerShown()) << "without a driver the pointer services do nothing";
  }
  ManualBackend backend;
  Platform pc(backend, testing::InstalledFonts(), MachineConfig{});
  EXPECT_EQ(pc.MouseInstalled(), 1);
  EXPECT_EQ(pc.MouseReset().status, -1);
  pc.MouseShow();
  // Shows do not add up: after two of them a single hide is enough.
  pc.MouseShow();
  EXPECT_TRUE(pc.PointerShown());
  pc.MouseHide();
  EXPECT_FALSE(pc.PointerShown());
  pc.SetPointer(300, 200, 1);
  const PointerState state = pc.MouseState();
  EXPECT_EQ(state.x, 300);
  EXPECT_EQ(state.y, 200);
  EXPECT_EQ(state.buttons, 1);
}

TEST(PlatformDate, OverrideAndFormat) {
  ManualBackend backend;
  MachineConfig config;
  config.date = "07-04-1992";
  EXPECT_EQ(Platform(backend, testing::InstalledFonts(), config).Date(), "07-04-1992");
  // Without an override the date changes from day to day, so only its shape is checked: ten
  // characters with dashes at 2 and 5.
  const std::string today = Platform(backend, testing::InstalledFonts(), MachineConfig{}).Date();
  ASSERT_EQ(today.size(), 10u);
  EXPECT_EQ(today[2], '-');
  EXPECT_EQ(today[5], '-');
}

}  // namespace
}  // namespace pentoro
