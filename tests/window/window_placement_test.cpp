// The window keeps its size and full-screen state between runs, in its XDG_CONFIG_HOME (here
// the test's own directory): the real game under Xvfb, resized and switched with xdotool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "WindowPictures.h"
#include "platform/window/WindowBackend.h"
#include "support/X11Session.h"

namespace {

using namespace x11session;

// The desktop is 1280x1024: the default window is 1280x960, the largest multiple of 640x480
// that leaves room for a title bar.
class WindowPlacementTest : public XvfbTest {
 protected:
  std::string File() const { return dir_ / "config/pentoro/window"; }

  // "WxH" of the game's window once it has that size (or the last one seen).
  std::string SizeBecomes(const std::string& expected) {
    std::string size;
    WaitFor(
        [&] {
          const std::string out = x_->Run("xdotool getwindowgeometry " + window_).second;
          const std::size_t at = out.find("Geometry: ");
          size = at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
          return size == expected;
        },
        10, 0.1);
    return size;
  }

  int StopGame() {
    const int status = game_->Stop();
    game_.reset();
    return status;
  }
};

TEST_F(WindowPlacementTest, SizeAndFullScreenComeBackInTheNextRun) {
  StartGame();
  ASSERT_EQ(SizeBecomes("1280x960"), "1280x960");
  EXPECT_EQ(StopGame(), 0);
  EXPECT_FALSE(std::filesystem::exists(File())) << "nothing to keep while the window is as it was";

  StartGame();
  ASSERT_TRUE(x_->Run("xdotool windowsize " + window_ + " 1000 700").first);
  ASSERT_EQ(SizeBecomes("1000x700"), "1000x700");
  EXPECT_EQ(StopGame(), 0);
  EXPECT_EQ(ReadText(File()),
            "# PC-Pentoro's window, written when it closes\nwidth=1000\nheight=700\n"
            "fullscreen=0\n");

  StartGame();
  EXPECT_EQ(SizeBecomes("1000x700"), "1000x700");
  Keys("key F11");
  WaitFor([] { return false; }, 0.5);
  EXPECT_EQ(StopGame(), 0);
  EXPECT_NE(ReadText(File()).find("width=1000\nheight=700\nfullscreen=1\n"), std::string::npos);

  // Back in full screen (see below); out of it, the window has the size it had before, and
  // a size it is given then is kept. (Without a window manager, SDL is not told of the size
  // the window comes back to, so the test gives it one.)
  StartGame();
  Keys("key F11");
  WaitFor([] { return false; }, 0.5);
  EXPECT_EQ(SizeBecomes("1000x700"), "1000x700");
  ASSERT_TRUE(x_->Run("xdotool windowsize " + window_ + " 900 600").first);
  EXPECT_EQ(SizeBecomes("900x600"), "900x600");
  WaitFor([] { return false; }, 0.3);
  EXPECT_EQ(StopGame(), 0);
  EXPECT_NE(ReadText(File()).find("width=900\nheight=600\nfullscreen=0\n"), std::string::npos)
      << ReadText(File());
  EXPECT_EQ(ReadText(dir_ / "stderr.txt"), "");
}

// Without a window manager Xvfb leaves a full-screen window as it is; the back end itself
// says whether it opened in full screen.
TEST_F(WindowPlacementTest, AWindowKeptInFullScreenOpensInFullScreen) {
  std::filesystem::create_directories(dir_ / "config/pentoro");
  std::ofstream(File()) << "width=1000\nheight=700\nfullscreen=1\n";
  setenv("DISPLAY", x_->Display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string reason;
  std::unique_ptr<pentoro::WindowBackend> backend = pentoro::WindowBackend::Create(reason);
  ASSERT_NE(backend, nullptr) << reason;
  EXPECT_TRUE(backend->FullScreen());
  EXPECT_EQ(backend->Placement(), (pentoro::WindowPlacement{1000, 700, true}));
  backend.reset();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("DISPLAY");
  EXPECT_NE(ReadText(File()).find("fullscreen=1"), std::string::npos);
}

TEST_F(WindowPlacementTest, ADamagedFileGivesTheDefaultAndASizeTooLargeIsFitted) {
  std::filesystem::create_directories(dir_ / "config/pentoro");
  std::ofstream(File()) << "width=1000\nheight=seven hundred\n";
  StartGame();
  EXPECT_EQ(SizeBecomes("1280x960"), "1280x960");
  EXPECT_EQ(StopGame(), 0);
  EXPECT_EQ(ReadText(dir_ / "stderr.txt"), "") << "a damaged file is no error";

  // Kept on a larger desktop: each side no larger than this one leaves room for.
  std::ofstream(File()) << "width=2560\nheight=700\nfullscreen=0\n";
  StartGame();
  EXPECT_EQ(SizeBecomes("1280x700"), "1280x700");
  EXPECT_EQ(StopGame(), 0);
  std::ofstream(File()) << "width=3000\nheight=2000\n";
  StartGame();
  EXPECT_EQ(SizeBecomes("1280x960"), "1280x960");
  EXPECT_EQ(StopGame(), 0);
}

}  // namespace
