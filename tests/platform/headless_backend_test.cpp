// The headless back end's clock and script timing, seen through the platform calls.
#include <gtest/gtest.h>

#include <functional>

#include "framebuffer_fixture.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/machine/Platform.h"

namespace pentoro {
namespace {

// Pairs a scripted back end with the platform that runs on it. The platform is built from a
// reference to the back end, so `backend` must stay declared ahead of `pc`: members are
// initialised in declaration order and destroyed in reverse.
struct Headless {
  explicit Headless(const std::string& script_text, HeadlessOptions options = {})
      : backend(Parse(script_text), options), pc(backend, testing::InstalledFonts(), Config()) {}
  // A script that does not parse is recorded as a failure but does not stop the test, because the
  // fatal ASSERT macros cannot be used in a function that returns a value.
  static Script Parse(const std::string& text) {
    Script tokens;
    ScriptError error;
    EXPECT_TRUE(ParseScript(text, tokens, error)) << error.message;
    return tokens;
  }
  static MachineConfig Config() {
    MachineConfig c;
    c.seed = 3;
    return c;
  }
  HeadlessBackend backend;
  Platform pc;
};

TEST(HeadlessClock, AdvancesOneMillisecondPerClockReadAndEmptyKeyRead) {
  Headless h("");
  EXPECT_DOUBLE_EQ(h.backend.Seconds(), 0);
  h.pc.Timer();
  h.pc.InKey();
  h.pc.Randomize();  // reseeding reads the clock but is no clock read of the game
  h.pc.MouseState();
  h.pc.Cls();
  EXPECT_NEAR(h.backend.Seconds(), 0.002, 1e-12);
  // The clock the game reads is whole ticks of virtual time.
  Headless at_noon("", HeadlessOptions{});
  // The final read comes 55 reads after this one, 55 ms of virtual time, and must show exactly one
  // tick more.
  const double t0 = at_noon.pc.Timer();
  for (int i = 0; i < 54; ++i) at_noon.pc.Timer();
  EXPECT_DOUBLE_EQ(at_noon.pc.Timer(), t0 + Platform::kTickSeconds);
}

// A key that waits in the script goes in at a clock read as soon as it would trap: whatever
// arms its trap while it waits is seen at the next read.
TEST(HeadlessTraps, AWaitingKeyTrapsOnceItsTrapIsArmed) {
  struct Case {
    const char* what;
    const char* script;
    int trap;
    // `before` leaves one condition of the trap unmet and `arm` supplies it. Both take the
    // platform as an argument because each case builds a new one.
    std::function<void(Platform&)> before, arm;
  };
  const auto handler = [](Platform& pc, int n, int& ran) { pc.OnKeyTrap(n, [&ran] { ++ran; }); };
  int ran = 0;
  const Case cases[] = {
      {"enabled", "<F1>", 1, [&](Platform& pc) { handler(pc, 1, ran); },
       [](Platform& pc) { pc.EnableKeyTrap(1); }},
      {"handler set", "<F2>", 2, [](Platform& pc) { pc.EnableKeyTrap(2); },
       [&](Platform& pc) { handler(pc, 2, ran); }},
      {"key defined", "<Alt+Space>", 15,
       [&](Platform& pc) {
         pc.EnableKeyTrap(15);
         handler(pc, 15, ran);
       },
       [](Platform& pc) { pc.DefineUserKey(15, keyflag::kAlt, scan::kSpace); }},
      {"released", "<F3>", 3,
       [&](Platform& pc) {
         pc.EnableKeyTrap(3);
         handler(pc, 3, ran);
         pc.HoldKeyTraps(true);
       },
       [](Platform& pc) { pc.HoldKeyTraps(false); }},
  };
  for (const Case& c : cases) {
    ran = 0;
    Headless h(c.script);
    c.before(h.pc);
    // Three reads give the key a chance to trap too early.
    for (int i = 0; i < 3; ++i) h.pc.Timer();
    EXPECT_EQ(ran, 0) << c.what;
    c.arm(h.pc);
    h.pc.Timer();
    EXPECT_EQ(ran, 1) << c.what;
    // A key that trapped is used up and must not be read as input as well.
    EXPECT_EQ(h.pc.InKey(), "") << c.what;
  }
}

TEST(HeadlessClick, PressedFiftyReleasedFiftyThenTheNextToken) {
  Headless h("<click 123 45>a");
  PointerState first = h.pc.MouseState();
  EXPECT_EQ(first.buttons, 1);
  EXPECT_EQ(first.x, 123);
  EXPECT_EQ(first.y, 45);
  std::string key;
  double pressed_until = -1, key_at = -1;
  // Empty key reads move the clock on, so the limit of one virtual second makes a lost key fail
  // the test instead of hanging it.
  while (key.empty() && h.backend.Seconds() < 1) {
    if (h.pc.MouseState().buttons == 1) pressed_until = h.backend.Seconds();
    key = h.pc.InKey();
    if (!key.empty()) key_at = h.backend.Seconds();
  }
  EXPECT_EQ(key, "a");
  EXPECT_NEAR(pressed_until, 0.05, 0.002);
  EXPECT_NEAR(key_at, 0.10, 0.002);
  EXPECT_EQ(h.pc.MouseState().x, 123) << "the pointer stays where it clicked";
}

TEST(HeadlessDice, QueuedFacesComeFirst) {
  Headless h("<dice 6 1>x");
  // This read lets the script reach the dice token before faces are asked for.
  h.pc.InKey();
  EXPECT_EQ(h.pc.ThrownFace(3), 6);
  EXPECT_EQ(h.pc.ThrownFace(3), 1);
  EXPECT_EQ(h.pc.ThrownFace(3), 3) << "with no face queued the drawn one stands";
}

TEST(HeadlessSeed, SameSeedSameDraws) {
  Headless a(""), b("");
  for (int i = 0; i < 5; ++i) {
    a.pc.Randomize();
    b.pc.Randomize();
    EXPECT_EQ(a.pc.Rnd(), b.pc.Rnd());
  }
}

TEST(HeadlessIdle, EndsAfterIdleSecondsOnceTheScriptIsUsedUp) {
  HeadlessOptions options;
  options.idle_seconds = 0.5;
  Headless h("a", options);
  EXPECT_EQ(h.pc.InKey(), "a");
  try {
    // Only the exception ends this loop. Reading "a" took no virtual time, so the idle half second
    // is the whole run.
    for (;;) h.pc.InKey();
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_NEAR(h.backend.Seconds(), 0.5, 0.002);
}

TEST(HeadlessTone, WaitingToneMovesTheClockToTheEndOfTheOneSounding) {
  Headless h("");
  h.pc.Sound(1000, 2);
  // The first tone returns at once and this one waits for it to finish, hence two ticks on the
  // clock, not four.
  h.pc.Sound(1000, 2);
  EXPECT_NEAR(h.backend.Seconds(), 2 * Platform::kTickSeconds, 1e-9);
}

}  // namespace
}  // namespace pentoro
