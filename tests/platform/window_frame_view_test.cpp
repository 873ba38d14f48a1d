/*
 * Checks that a window updated piece by piece shows the same pixels as one drawn whole.
 * ChangedRect is tried by itself on small made-up frames, where the expected rectangle can be
 * worked out by hand. FrameView is then driven through a series of screen changes on windows of
 * SDL's dummy driver, and the renderer's pixels are read back after a normal present and again
 * after a forced full redraw. The two readings must be equal after every step, at every window
 * size.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framebuffer_fixture.h"
#include "platform/devices/Framebuffer.h"
#include "platform/window/FrameView.h"

namespace pentoro {
namespace {

// Width and height count both end pixels. Changes at (6, 1) and (1, 3) span columns 1 to 6 and
// rows 1 to 3, so the rectangle is x 1, y 1, width 6 - 1 + 1 = 6, height 3 - 1 + 1 = 3. With no
// change it is all zeros.
TEST(WindowChangedRectTest, IsTheSmallestRectangleHoldingEveryDifference) {
  constexpr int kW = 8;
  constexpr int kH = 5;
  const struct {
    std::vector<std::pair<int, int>> changed;  // (x, y)
    SDL_Rect rect;
  } cases[] = {
      {{}, {0, 0, 0, 0}},
      {{{3, 2}}, {3, 2, 1, 1}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{7, 4}}, {7, 4, 1, 1}},
      {{{6, 1}, {1, 3}}, {1, 1, 6, 3}},
      {{{0, 2}, {7, 2}}, {0, 2, 8, 1}},
      {{{2, 0}, {5, 4}, {4, 2}}, {2, 0, 4, 5}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> before(kW * kH, 0x112233);
    std::vector<std::uint32_t> after = before;
    // Frames are stored row by row, so pixel (x, y) lies at y * kW + x: (7, 4) is 4 * 8 + 7 = 39,
    // the last of the 40.
    for (const auto& [x, y] : c.changed) after[static_cast<std::size_t>(y * kW + x)] = 0x445566;
    const SDL_Rect r = ChangedRect(before, after, kW);
    SCOPED_TRACE(::testing::Message() << c.changed.size() << " changed, first at "
                                      << (c.changed.empty() ? -1 : c.changed[0].first));
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.w, c.rect.w);
    EXPECT_EQ(r.h, c.rect.h);
  }
  // A frame of another size (a mode change, or nothing presented yet) differs everywhere.
  const SDL_Rect all = ChangedRect({}, std::vector<std::uint32_t>(kW * kH), kW);
  EXPECT_EQ(all.x, 0);
  EXPECT_EQ(all.y, 0);
  EXPECT_EQ(all.w, kW);
  EXPECT_EQ(all.h, kH);
}

// Windows of SDL's dummy video driver, drawn by its software renderer into memory.
class FrameViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hint has to come before the video subsystem starts, because SDL chooses its driver then.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // Reads back what the window's renderer holds, at the renderer's output size. The renderer
  // belongs to the window and is looked up, not created, so a FrameView must already exist on it.
  // A failed read is reported with EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  static std::vector<std::uint32_t> Picture(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // RGB888 takes four bytes a pixel in SDL, the size of one vector element, so a row is w * 4
    // bytes.
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4),
              0)
        << SDL_GetError();
    return pixels;
  }
};

// After each change of the screen, the picture presented from the changed part alone is the
// picture drawn whole, at window sizes that redraw only the changed columns and at others.
TEST_F(FrameViewTest, PresentingOnlyWhatChangedGivesThePictureDrawnWhole) {
  // The steps build on each other, so their order matters: each letter is printed where the text
  // before it left the cursor, and the line in the two-colour mode needs that mode set. The single
  // pixels and edge columns try the limits of the changed part, and the mode changes replace the
  // whole screen.
  const std::vector<std::pair<std::string, std::function<void(Framebuffer&)>>> steps = {
      {"a screen",
       [](Framebuffer& fb) {
         fb.SetMode(9);
         fb.FillBox(20, 30, 300, 200, 4);
         fb.Circle(400, 175, 90, 14);
         fb.Locate(3, 10);
         fb.Print("Name: ", false);
       }},
      {"a letter", [](Framebuffer& fb) { fb.Print("a", false); }},
      {"another letter", [](Framebuffer& fb) { fb.Print("b", false); }},
      {"the left and right edges",
       [](Framebuffer& fb) {
         fb.FillBox(0, 100, 0, 120, 2);
         fb.FillBox(639, 110, 639, 111, 9);
       }},
      {"the last pixel", [](Framebuffer& fb) { fb.FillBox(639, 349, 639, 349, 15); }},
      {"the first pixel", [](Framebuffer& fb) { fb.FillBox(0, 0, 0, 0, 12); }},
      {"the background colour", [](Framebuffer& fb) { fb.SetColor(15, 1); }},
      {"the two-colour mode",
       [](Framebuffer& fb) {
         fb.SetMode(2);
         fb.FillBox(100, 50, 200, 80, 1);
       }},
      {"a line in it", [](Framebuffer& fb) { fb.FillBox(0, 199, 639, 199, 1); }},
      {"the text mode",
       [](Framebuffer& fb) {
         fb.SetMode(0);
         fb.SetColor(14, 1);
         fb.Print("C:\\>", false);
         fb.SetTextCursor(1, 5, true);
       }},
      {"its cursor blinking", [](Framebuffer& fb) { fb.SetTextCursorBlink(false); }},
  };
  // 640x480, 1280x960 and 1920x1440 are whole multiples of the frame's width; the others
  // scale it across too, and 1920x1080 has bars at the sides.
  const std::pair<int, int> sizes[] = {
      {640, 480}, {1280, 960}, {1920, 1440}, {1000, 750}, {1920, 1080}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    SDL_Window* window = SDL_CreateWindow("frame view test", 0, 0, w, h, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
      // This block makes the view go away before SDL_DestroyWindow takes the window it draws on.
      std::string reason;
      const auto view = FrameView::Create(window, reason);
      ASSERT_NE(view, nullptr) << reason;
      // A new framebuffer for each window size, so every size goes through the steps from the same
      // start.
      Framebuffer fb(testing::InstalledFonts());
      for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change(fb);
        view->Present(fb);
        const std::vector<std::uint32_t> presented = Picture(window);
        // Without this the second Present would find nothing changed, and the picture would be
        // compared with itself. It also leaves a fully drawn picture for the next step to build
        // on.
        view->RedrawWhole();
        view->Present(fb);
        EXPECT_TRUE(presented == Picture(window));
      }
    }
    SDL_DestroyWindow(window);
  }
}

}  // namespace
}  // namespace pentoro
