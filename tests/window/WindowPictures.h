// Helpers of the real-window tests: an Xvfb session per test, reading a file, and comparing a
// screenshot of the window with a picture of the mode through the window's letterbox.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/realtime/Letterbox.h"
#include "support/X11Session.h"

namespace x11session {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Mode pixels whose colour differs from the window's picture, sampled at the centre of each
// mode pixel's area through the window's letterbox.
inline int PixelsDiffering(const Image& window, const Image& mode) {
  const pentoro::PixelRect r =
      pentoro::Letterbox(window.width, window.height, mode.width, mode.height).Picture();
  int differing = 0;
  for (int y = 0; y < mode.height; ++y) {
    for (int x = 0; x < mode.width; ++x) {
      const unsigned char* w = window.At(r.x + static_cast<int>((x + 0.5) * r.w / mode.width),
                                         r.y + static_cast<int>((y + 0.5) * r.h / mode.height));
      const unsigned char* m = mode.At(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(w[c] - m[c]) > 64) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

// A test with its own X server and directory; the game it starts and its window.
class XvfbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string tool = MissingTool(); !tool.empty())
      GTEST_SKIP() << tool << " is not installed";
    ASSERT_FALSE(dir_.Path().empty());
    // The games started here keep their window's state in this test's own directory.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    x_ = std::make_unique<Xvfb>();
    ASSERT_TRUE(x_->Ready()) << "Xvfb did not start";
  }

  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  // Starts the game (--seed 1 and `flags`) in this test's directory on this server, with
  // `env` added to its environment and its standard error in stderr.txt, and waits for its
  // window.
  void StartGame(std::vector<std::pair<std::string, std::string>> env = {{"SDL_AUDIODRIVER",
                                                                          "dummy"}},
                 const std::vector<std::string>& flags = {}) {
    Launch launch;
    launch.argv = {PENTORO_BINARY, "--seed", "1"};
    launch.argv.insert(launch.argv.end(), flags.begin(), flags.end());
    launch.env = std::move(env);
    launch.env.emplace_back("DISPLAY", x_->Display());
    launch.cwd = dir_.Path().string();
    launch.stderr_path = dir_ / "stderr.txt";
    game_ = std::make_unique<Child>(launch);
    WaitFor([&] { return !(window_ = x_->FindWindow("PC-Pentoro")).empty() || !game_->Running(); },
            30, 0.1);
    ASSERT_FALSE(window_.empty()) << "no window; stderr: " << ReadText(dir_ / "stderr.txt");
  }

  // Focuses the game's window, then runs xdotool with `xdotool_args`.
  void Keys(const std::string& xdotool_args) {
    ASSERT_TRUE(x_->Run("xdotool windowfocus --sync " + window_).first);
    ASSERT_TRUE(x_->Run("xdotool " + xdotool_args).first) << xdotool_args;
  }

  TempDir dir_;
  std::unique_ptr<Xvfb> x_;
  std::unique_ptr<Child> game_;
  std::string window_;
};

}  // namespace x11session
