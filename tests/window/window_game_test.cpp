// The window front end for real: the game under a private X server, keys sent with xdotool,
// the window's picture compared with the headless run's, the sound captured by SDL's disk
// audio driver.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "WindowPictures.h"
#include "platform/realtime/Letterbox.h"
#include "support/X11Session.h"

namespace {

using namespace x11session;

constexpr int kRate = 48000;

struct Comparison {
  double mean_difference = 1e9;    // per channel, 0..255
  int pixels_differing = 1 << 30;  // by more than a quarter of the range in some channel
};

// A window's picture against a frame at the mode's resolution: the window is sampled at the
// centre of every mode pixel's area, through the same letterbox the window draws with. Two
// frames of the same size are compared pixel for pixel.
Comparison Compare(const Image& window, const Image& mode) {
  pentoro::PixelRect r{0, 0, window.width, window.height};
  if (window.width != mode.width || window.height != mode.height)
    r = pentoro::Letterbox(window.width, window.height, mode.width, mode.height).Picture();
  Comparison result{0, 0};
  double sum = 0;
  for (int y = 0; y < mode.height; ++y) {
    for (int x = 0; x < mode.width; ++x) {
      const int wx = r.x + static_cast<int>((x + 0.5) * r.w / mode.width);
      const int wy = r.y + static_cast<int>((y + 0.5) * r.h / mode.height);
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(window.At(wx, wy)[c] - mode.At(x, y)[c]);
        sum += d;
        worst = std::max(worst, d);
      }
      if (worst > 64) ++result.pixels_differing;
    }
  }
  result.mean_difference = sum / (3.0 * mode.width * mode.height);
  return result;
}

class WindowGameTest : public XvfbTest {
 protected:
  std::optional<Image> Shot() { return Screenshot(*x_, window_, dir_ / "window.xwd"); }

  Image Headless(const std::string& keys) {
    const std::string png = dir_ / "headless.png";
    const std::string command = std::string("cd '") + dir_.Path().string() + "' && '" +
                                PENTORO_BINARY + "' --headless --seed 1 --keys '" + keys +
                                "' --screenshot '" + png + "'";
    EXPECT_TRUE(Shell(command).first) << command;
    std::optional<Image> image = ReadImage(png);
    EXPECT_TRUE(image.has_value());
    return image.value_or(Image{});
  }

  // Waits until the window shows `expected`; the comparison last made.
  Comparison WaitForPicture(const Image& expected, double seconds) {
    Comparison last;
    WaitFor(
        [&] {
          if (const std::optional<Image> shot = Shot()) last = Compare(*shot, expected);
          return last.pixels_differing == 0;
        },
        seconds, 0.2);
    return last;
  }
};

TEST_F(WindowGameTest, ShowsTheBoardAsTheHeadlessRunDoesAtTheDefaultSize) {
  StartGame();
  // The player-count reminder is drawn 5 seconds in; compare once it is there.
  const Image expected = Headless("<wait 6>");
  ASSERT_EQ(expected.width, 640);
  ASSERT_EQ(expected.height, 350);
  const Comparison seen = WaitForPicture(expected, 20);
  EXPECT_EQ(seen.pixels_differing, 0);
  EXPECT_LT(seen.mean_difference, 1.0);

  // The largest multiple of 640x480 that fits the 1280x1024 desktop.
  const std::optional<Image> shot = Shot();
  ASSERT_TRUE(shot.has_value());
  EXPECT_EQ(shot->width, 1280);
  EXPECT_EQ(shot->height, 960);
  EXPECT_EQ(game_->Stop(), 0);  // SIGTERM reaches the game as a quit, like closing the window
}

TEST_F(WindowGameTest, KeysTypedInTheWindowReachTheGame) {
  StartGame();
  const Image board = Headless("<wait 6>");
  ASSERT_EQ(WaitForPicture(board, 20).pixels_differing, 0);

  // A character from its text event, Enter and Backspace from their key presses, Shift for
  // the capital: each must arrive exactly once.
  Keys("type --delay 60 2");
  const Image count_given = Headless("<wait 6>2");
  EXPECT_GT(Compare(board, count_given).pixels_differing, 100);
  EXPECT_EQ(WaitForPicture(count_given, 10).pixels_differing, 0);

  Keys("type --delay 60 Anx");
  Keys("key --delay 60 BackSpace n");
  const Image name_typed = Headless("<wait 6>2Anx<Bksp>n");
  EXPECT_GT(Compare(count_given, name_typed).pixels_differing, 40);
  EXPECT_EQ(WaitForPicture(name_typed, 10).pixels_differing, 0);

  Keys("key Return");
  const Image name_given = Headless("<wait 6>2Anx<Bksp>n<Enter>");
  EXPECT_GT(Compare(name_typed, name_given).pixels_differing, 20);
  EXPECT_EQ(WaitForPicture(name_given, 10).pixels_differing, 0);
  EXPECT_EQ(game_->Stop(), 0);
}

// F12 in a real game: the best option stands in the title at each decision of the player, and
// once the score is written, what it costs; the picture does not change.
TEST_F(WindowGameTest, F12HintsStandInTheTitleOnly) {
  StartGame({{"SDL_AUDIODRIVER", "dummy"}, {"XDG_CACHE_HOME", PENTORO_ADVISOR_CACHE}});
  std::string title;
  const auto title_is = [&](const std::function<bool(const std::string&)>& wanted) {
    return WaitFor(
        [&] {
          const auto [ok, name] = x_->Run("xdotool getwindowname " + window_);
          title = name.substr(0, name.find('\n'));
          return ok && wanted(title);
        },
        20, 0.1);
  };
  Keys("type --delay 60 1Ann");
  Keys("key Return");
  Keys("type n");
  const Image turn = Headless("1Ann<Enter>n");
  ASSERT_EQ(WaitForPicture(turn, 20).pixels_differing, 0);
  Keys("key F12");
  EXPECT_TRUE(title_is([](const std::string& t) {
    return t.rfind("PC-Pentoro - throw all five dice: 255.", 0) == 0;
  })) << title;
  EXPECT_EQ(WaitForPicture(turn, 5).pixels_differing, 0) << "nothing drawn, no key for the game";
  Keys("type r");
  EXPECT_TRUE(title_is([](const std::string& t) {
    return t.rfind("PC-Pentoro - ", 0) == 0 && t.find("throw all five dice: 255.") == t.npos &&
           t.find(": ") != t.npos;
  })) << title;
  Keys("type --delay 100 sc");
  EXPECT_TRUE(title_is([](const std::string& t) {
    return t.rfind("PC-Pentoro - Chance ", 0) == 0 &&
           (t.find(" points: best ") != t.npos || t.ends_with(" is the best"));
  })) << title;
  Keys("key F12");
  EXPECT_TRUE(title_is([](const std::string& t) { return t == "PC-Pentoro"; })) << title;
  EXPECT_EQ(game_->Stop(), 0);
}

// Samples of a raw 16-bit mono stream.
std::vector<std::int16_t> ReadSamples(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST_F(WindowGameTest, TheReminderBeepReachesTheAudioDevice) {
  const std::string raw = dir_ / "audio.raw";
  StartGame({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw}});
  const auto started = std::chrono::steady_clock::now();
  // The reminder 5 seconds in beeps at 1000 Hz for 2 ticks. The device sleeps while the
  // speaker is silent, so the stream holds the sound and little else; the time it comes is
  // taken from the clock.
  const auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) > 3000; };
  std::vector<std::int16_t> s;
  ASSERT_TRUE(WaitFor(
      [&] {
        s = ReadSamples(raw);
        return std::any_of(s.begin(), s.end(), loud);
      },
      20, 0.05))
      << "no tone in " << s.size() << " samples; stderr: " << ReadText(dir_ / "stderr.txt");
  const double heard_after =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(heard_after, 4) << "a tone before the reminder";
  WaitFor([] { return false; }, 0.5);
  EXPECT_EQ(game_->Stop(), 0);  // closing the device writes out the rest of the stream
  s = ReadSamples(raw);

  const long start = std::find_if(s.begin(), s.end(), loud) - s.begin();
  const long end = s.rend() - std::find_if(s.rbegin(), s.rend(), loud);
  ASSERT_LT(start, end);
  EXPECT_NEAR(end - start, 2 * 65536.0 / 1193182 * kRate, 240);  // about 110 ms
  std::vector<double> rising;
  for (long i = start + 200; i < end - 200; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) rising.push_back(i - 1 + s[i - 1] / double(s[i - 1] - s[i]));
  ASSERT_GT(rising.size(), 50u);
  EXPECT_NEAR((rising.size() - 1) * kRate / (rising.back() - rising.front()), 1000.15, 1.0);
  // Silent apart from the tone and its 1.5 ms ramps (the high-pass settles within a few
  // milliseconds).
  const auto quiet = [](std::int16_t v) { return std::abs(static_cast<int>(v)) < 64; };
  EXPECT_TRUE(std::all_of(s.begin(), s.begin() + std::max(0L, start - 72), quiet));
  EXPECT_TRUE(std::all_of(s.begin() + std::min<long>(end + 1000, s.size()), s.end(), quiet));
}

TEST_F(WindowGameTest, AGameWaitingForAKeyDoesNotWakeUpAndStillAnswersAtOnce) {
  StartGame();  // with SDL's dummy sound device, whose thread pulls sound as a real one does
  // Once the player-count prompt has given its reminder it waits for a key alone: neither
  // the game's thread nor the sound device's wakes up.
  ASSERT_EQ(WaitForPicture(Headless("<wait 6>"), 20).pixels_differing, 0);
  WaitFor([] { return false; }, 0.5);
  const long before = game_->ContextSwitches();
  WaitFor([] { return false; }, 2);
  EXPECT_LE(game_->ContextSwitches() - before, 2);
  Keys("type 2");
  EXPECT_EQ(WaitForPicture(Headless("<wait 6>2"), 10).pixels_differing, 0);
  EXPECT_EQ(game_->Stop(), 0);
}

TEST_F(WindowGameTest, WithoutAnAudioDeviceTheGameRunsSilently) {
  StartGame({{"SDL_AUDIODRIVER", "none"}});
  EXPECT_EQ(WaitForPicture(Headless("<wait 6>"), 20).pixels_differing, 0);
  EXPECT_TRUE(game_->Running());
  EXPECT_EQ(game_->Stop(), 0);
  const std::string err = ReadText(dir_ / "stderr.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("sound"), std::string::npos) << err;
}

TEST(WindowStartTest, WithoutADisplayTheProgramSaysSoAndExits) {
  TempDir dir;
  Launch launch;
  launch.argv = {PENTORO_BINARY};
  launch.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
  launch.cwd = dir.Path().string();
  launch.stderr_path = dir / "stderr.txt";
  Child game(launch);
  ASSERT_TRUE(game.WaitExit(30));
  EXPECT_EQ(game.Stop(), 1);
  const std::string err = ReadText(dir / "stderr.txt");
  EXPECT_EQ(err.rfind("Unsupported video adapter, exiting....\n", 0), 0u) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
