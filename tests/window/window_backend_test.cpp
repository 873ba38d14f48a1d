// The window back end in this process, under a private X server: keys and the pointer sent
// with xdotool must reach the emulated PC as the game would see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/Fonts.h"
#include "platform/machine/Platform.h"
#include "platform/window/WindowBackend.h"
#include "support/X11Session.h"

namespace pentoro {
namespace {

using namespace x11session;

class WindowBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string tool = MissingTool(); !tool.empty())
      GTEST_SKIP() << tool << " is not installed";
    std::string error;
    fonts_ = Fonts::Load(Fonts::RomPath(), error);
    ASSERT_TRUE(fonts_.has_value()) << error;
    x_ = std::make_unique<Xvfb>();
    ASSERT_TRUE(x_->Ready()) << "Xvfb did not start";
    setenv("DISPLAY", x_->Display().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    for (const auto& [name, value] : AudioEnvironment()) setenv(name.c_str(), value.c_str(), 1);
    std::string reason;
    backend_ = WindowBackend::Create(reason);
    ASSERT_NE(backend_, nullptr) << reason;
    pc_ = std::make_unique<Platform>(*backend_, *fonts_, MachineConfig{});
    pc_->Screen(9);
    window_ = x_->FindWindow(WindowBackend::kTitle);
    ASSERT_FALSE(window_.empty());
    pc_->InKey();  // the window is mapped and shown
    ASSERT_TRUE(x_->Run("xdotool windowfocus --sync " + window_).first);
  }

  void TearDown() override {
    pc_.reset();
    backend_.reset();
    unsetenv("DISPLAY");
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : AudioEnvironment()) unsetenv(name.c_str());
  }

  virtual std::vector<std::pair<std::string, std::string>> AudioEnvironment() const {
    return {{"SDL_AUDIODRIVER", "dummy"}};
  }

  void Xdotool(const std::string& args) { ASSERT_TRUE(x_->Run("xdotool " + args).first) << args; }

  // Reads keys until `count` have come (or five seconds have passed).
  std::vector<std::string> ReadKeys(std::size_t count) {
    std::vector<std::string> keys;
    WaitFor(
        [&] {
          if (std::string key = pc_->InKey(); !key.empty()) keys.push_back(std::move(key));
          return keys.size() >= count;
        },
        5, 0);
    return keys;
  }

  // Reads the pointer until `done` holds for it (or five seconds have passed).
  PointerState ReadPointerUntil(const std::function<bool(const PointerState&)>& done) {
    PointerState state;
    WaitFor([&] { return done(state = pc_->MouseState()); }, 5, 0);
    return state;
  }

  TempDir dir_;
  std::optional<Fonts> fonts_;
  std::unique_ptr<Xvfb> x_;
  std::unique_ptr<WindowBackend> backend_;
  std::unique_ptr<Platform> pc_;
  std::string window_;
};

TEST_F(WindowBackendTest, KeysArriveOnceAsTheGameReadsThem) {
  Xdotool("type --delay 30 aZ2");
  Xdotool("key --delay 30 Return Escape BackSpace Tab F5 Home KP_Delete ctrl+c alt+q");
  Xdotool("type --delay 30 x");
  const std::vector<std::string> expected = {"a",
                                             "Z",
                                             "2",
                                             "\r",
                                             "\x1b",
                                             "\b",
                                             "\t",
                                             ExtendedKey(63),
                                             ExtendedKey(71),
                                             ExtendedKey(83),
                                             "\x03",
                                             ExtendedKey(16),
                                             "x"};
  EXPECT_EQ(ReadKeys(expected.size()), expected);
  EXPECT_EQ(pc_->InKey(), "");
}

TEST_F(WindowBackendTest, AltSpaceRunsItsTrapWhateverTheLockKeys) {
  // The game's four Alt+Space traps: Alt, with Num Lock, with Caps Lock, with both.
  std::vector<int> ran;
  const int flag_bytes[] = {8, 40, 72, 104};
  for (int n = 15; n <= 18; ++n) {
    pc_->DefineUserKey(n, flag_bytes[n - 15], scan::kSpace);
    pc_->OnKeyTrap(n, [&ran, n] { ran.push_back(n); });
    pc_->EnableKeyTrap(n);
  }
  // Runs the trap `trap` only, and no key (not even the space typed with it) reaches a read.
  const auto alt_space_runs = [&](int trap) {
    ran.clear();
    std::string keys;
    Xdotool("key alt+space");
    WaitFor([&] { return (keys += pc_->InKey(), !ran.empty()); }, 5, 0);
    WaitFor([&] { return (keys += pc_->InKey(), false); }, 0.2, 0);
    return ran == std::vector<int>{trap} && keys.empty();
  };
  EXPECT_TRUE(alt_space_runs(15));
  Xdotool("key Num_Lock");
  EXPECT_TRUE(alt_space_runs(16));
  Xdotool("key Caps_Lock");
  EXPECT_TRUE(alt_space_runs(18));
  Xdotool("key Num_Lock");
  EXPECT_TRUE(alt_space_runs(17));
  Xdotool("key Caps_Lock");
}

TEST_F(WindowBackendTest, PointerIsReadInModePixelsAndAQuickClickIsNotLost) {
  pc_->MouseShow();
  // The default window is 1280x960: two window pixels a mode pixel across, 960/350 down.
  Xdotool("mousemove --window " + window_ + " 641 481");
  PointerState at = ReadPointerUntil([](const PointerState& p) { return p.x == 320; });
  EXPECT_EQ(at.x, 320);
  EXPECT_EQ(at.y, 175);
  EXPECT_EQ(at.buttons, 0);

  // Pressed and released before the next read: that read still sees the press, once.
  Xdotool("click 1");
  at = ReadPointerUntil([](const PointerState& p) { return p.buttons != 0; });
  EXPECT_EQ(at.buttons, 1);
  EXPECT_EQ(pc_->MouseState().buttons, 0);
  Xdotool("mousedown 3");
  EXPECT_EQ(ReadPointerUntil([](const PointerState& p) { return p.buttons != 0; }).buttons, 2);
  Xdotool("mouseup 3");
  EXPECT_EQ(ReadPointerUntil([](const PointerState& p) { return p.buttons == 0; }).buttons, 0);

  // The two-colour mode has 200 rows in the same picture; the corners clamp.
  pc_->Screen(2);
  Xdotool("mousemove --window " + window_ + " 1279 959");
  at = ReadPointerUntil([](const PointerState& p) { return p.x == 639; });
  EXPECT_EQ(at.y, 199);
  Xdotool("mousemove --window " + window_ + " 0 0");
  at = ReadPointerUntil([](const PointerState& p) { return p.x == 0; });
  EXPECT_EQ(at.y, 0);
}

TEST_F(WindowBackendTest, F11AndAltEnterSwitchFullScreenAndAreNoKeys) {
  const auto full_screen_becomes = [&](bool full) {
    return WaitFor([&] { return pc_->InKey(), backend_->FullScreen() == full; }, 5, 0);
  };
  ASSERT_FALSE(backend_->FullScreen());
  Xdotool("key F11");
  EXPECT_TRUE(full_screen_becomes(true));
  Xdotool("key alt+Return");
  EXPECT_TRUE(full_screen_becomes(false));
  Xdotool("key alt+KP_Enter");
  EXPECT_TRUE(full_screen_becomes(true));
  Xdotool("key F11");
  EXPECT_TRUE(full_screen_becomes(false));
  EXPECT_EQ(pc_->InKey(), "");
}

// F12 switches the advisor's hints: the hint stands in the window's title (asked again as the
// game goes on) and the game never reads the key.
TEST_F(WindowBackendTest, F12PutsHintsInTheTitleAndIsNoKey) {
  std::string hint = "throw die 5 again: 285.28";
  int asked = 0;
  backend_->SetHintSource([&] {
    ++asked;
    return hint;
  });
  std::string shown;
  const auto title_becomes = [&](const std::string& title) {
    return WaitFor(
        [&] {
          pc_->InKey();
          const auto [ok, name] = x_->Run("xdotool getwindowname " + window_);
          shown = name;
          return ok && name == title + "\n";
        },
        5, 0.02);
  };
  pc_->InKey();
  EXPECT_EQ(asked, 0) << "hints are off at start";
  Xdotool("key F12");
  EXPECT_TRUE(title_becomes("PC-Pentoro - throw die 5 again: 285.28")) << shown;
  hint = "";
  EXPECT_TRUE(title_becomes("PC-Pentoro - hints on")) << shown;
  Xdotool("key F12");
  EXPECT_TRUE(title_becomes("PC-Pentoro")) << shown;
  const int asked_when_off = asked;
  Xdotool("type x");
  EXPECT_EQ(ReadKeys(1), std::vector<std::string>{"x"}) << "F12 never reaches the game";
  EXPECT_EQ(asked, asked_when_off);
}

TEST_F(WindowBackendTest, ResizedWindowIsLetterboxedForPictureAndPointer) {
  pc_->MouseShow();
  pc_->FillBox(0, 0, 639, 349, 15);
  Xdotool("windowsize " + window_ + " 1100 600");
  // The 4:3 picture is 800x600 with bars of 150 columns left and right of it.
  const std::string dump = dir_ / "window.xwd";
  const auto colour = [](const Image& image, int x) {
    const unsigned char* p = image.At(x, image.height / 2);
    return p[0] << 16 | p[1] << 8 | p[2];
  };
  std::optional<Image> shot;
  EXPECT_TRUE(WaitFor(
      [&] {
        pc_->InKey();
        shot = Screenshot(*x_, window_, dump);
        return shot && shot->width == 1100 && shot->height == 600 && colour(*shot, 151) == 0xFFFFFF;
      },
      5, 0.05));
  ASSERT_TRUE(shot.has_value());
  for (const auto& [x, rgb] :
       {std::pair{0, 0}, {149, 0}, {150, 0xFFFFFF}, {949, 0xFFFFFF}, {950, 0}, {1099, 0}})
    EXPECT_EQ(colour(*shot, x), rgb) << "column " << x;

  Xdotool("mousemove --window " + window_ + " 550 300");
  PointerState at = ReadPointerUntil([](const PointerState& p) { return p.x == 320; });
  EXPECT_EQ(at.y, 175);
  Xdotool("mousemove --window " + window_ + " 10 599");
  at = ReadPointerUntil([](const PointerState& p) { return p.x == 0; });
  EXPECT_EQ(at.y, 349);
}

// The speaker on SDL's disk driver, whose output file is the sample stream itself.
class WindowSpeakerTest : public WindowBackendTest {
 protected:
  std::vector<std::pair<std::string, std::string>> AudioEnvironment() const override {
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir_ / "audio.raw"}};
  }
};

// The samples the disk driver wrote; the back end is closed first, which writes out the rest.
std::vector<std::int16_t> CapturedSamples(const TempDir& dir) {
  std::ifstream in(dir / "audio.raw", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Where the sound in `s` starts and ends (the first and one past the last loud sample), and
// the longest run of near-silent samples between: a gap in what should be one run of tone.
struct Sounding {
  long start = 0, end = 0, longest_quiet_run = 0;
};
Sounding Measure(const std::vector<std::int16_t>& s) {
  const auto loud = [](std::int16_t v) { return std::abs(static_cast<int>(v)) > 3000; };
  Sounding r;
  r.start = std::find_if(s.begin(), s.end(), loud) - s.begin();
  r.end = s.rend() - std::find_if(s.rbegin(), s.rend(), loud);
  long quiet_run = 0;
  for (long i = r.start; i < r.end; ++i) {
    quiet_run =
        std::abs(static_cast<int>(s[static_cast<std::size_t>(i)])) < 1000 ? quiet_run + 1 : 0;
    r.longest_quiet_run = std::max(r.longest_quiet_run, quiet_run);
  }
  return r;
}

// A pause as the game makes one, reading the clock until it has gone far enough.
void Pause(Platform& pc, WindowBackend& backend, double seconds) {
  const double until = backend.Seconds() + seconds;
  while (backend.Seconds() < until) pc.Timer();
}

TEST_F(WindowSpeakerTest, TheDeviceSleepsWhileTheSpeakerIsSilent) {
  ASSERT_TRUE(backend_->HasSound());
  Pause(*pc_, *backend_, 0.5);
  pc_->Sound(1000, 2);
  Pause(*pc_, *backend_, 1.0);
  pc_.reset();
  backend_.reset();
  // A device that went on pulling silence would have written some 72000 samples: this one
  // rendered the beep (5273 samples), the lead before it and the high-pass settling after
  // it, a few buffers in all.
  const std::vector<std::int16_t> s = CapturedSamples(dir_);
  const auto loud = [](std::int16_t v) { return std::abs(static_cast<int>(v)) > 3000; };
  EXPECT_GT(std::count_if(s.begin(), s.end(), loud), 4000);
  EXPECT_LT(s.size(), 5273u + 4000u);
}

TEST_F(WindowSpeakerTest, AMelodyPacedByTheClockPlaysAsOneRunWithoutGaps) {
  ASSERT_TRUE(backend_->HasSound());
  // As the game flashes a line: a tone of 9 ticks, then 0.4 s of the line flashing, then the
  // next tone, which is given while the one before still sounds and must follow it exactly.
  constexpr int kTones = 7;
  for (int i = 0; i < kTones; ++i) {
    pc_->Sound(1568 - 98 * i, 9);
    Pause(*pc_, *backend_, 0.4);
  }
  // The disk driver sleeps a little more than a buffer's length a buffer, so its stream runs
  // behind the clock: give it time to take the rest.
  Pause(*pc_, *backend_, 1.0);
  pc_.reset();
  backend_.reset();

  const Sounding sound = Measure(CapturedSamples(dir_));
  ASSERT_LT(sound.start, sound.end);
  EXPECT_NEAR(sound.end - sound.start, kTones * 9 * 65536.0 / 1193182 * 48000, 100);
  EXPECT_LE(sound.longest_quiet_run, 4);
}

TEST_F(WindowSpeakerTest, ClicksGivenOneAfterAnotherSoundAsOneToneWithoutGaps) {
  ASSERT_TRUE(backend_->HasSound());
  // Twenty clicks of 0.15 tick: each call returns when its click starts, while the one
  // before is still sounding on the device.
  constexpr int kClicks = 20;
  for (int i = 0; i < kClicks; ++i) pc_->Sound(800, 0.15);
  const double until = backend_->Seconds() + 0.5;
  backend_->WaitUntil(*pc_, until);
  pc_.reset();
  backend_.reset();  // closes the file

  const Sounding sound = Measure(CapturedSamples(dir_));
  ASSERT_LT(sound.start, sound.end);
  EXPECT_NEAR(sound.end - sound.start, kClicks * 0.15 * 65536 / 1193182 * 48000, 100);
  // 800 Hz never lingers near zero for more than a few samples unless the sound stops.
  EXPECT_LE(sound.longest_quiet_run, 4);
}

}  // namespace
}  // namespace pentoro
