/*
 * Checks the geometry between a window and the emulated screen shown in it. Letterbox is built
 * from the window's size and the mode's, and answers three questions: where the 4:3 picture lies,
 * which mode pixel is under a window position, and what whole scale covers the picture. The
 * mapping tests start from the picture's rectangle, so they rely on the first answer being right.
 */
#include <gtest/gtest.h>

#include "platform/realtime/Letterbox.h"

namespace pentoro {
namespace {

// Worked through for 1001x677: the full height allows a width of 677 * 4 / 3 = 902.7, rounded to
// 903, and the 98 columns left over put 49 on the left. In 3x1000 the width decides: 3 * 3 / 4 =
// 2.25 gives 2 rows, with 499 above.
TEST(WindowLetterboxTest, PictureIsTheLargestCentredFourToThreeRectangle) {
  const struct {
    int out_w, out_h;
    PixelRect picture;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}}, {800, 900, {0, 150, 800, 600}},
      {1001, 677, {49, 0, 903, 677}},     {641, 481, {0, 0, 641, 481}},
      {3, 1000, {0, 499, 3, 2}},          {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    // The mode's height must not alter the picture: 350 and 200 rows both fill the same 4:3 area.
    for (int mode_h : {350, 200}) {
      const PixelRect r = Letterbox(c.out_w, c.out_h, 640, mode_h).Picture();
      SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h << " mode height " << mode_h);
      EXPECT_EQ(r.x, c.picture.x);
      EXPECT_EQ(r.y, c.picture.y);
      EXPECT_EQ(r.w, c.picture.w);
      EXPECT_EQ(r.h, c.picture.h);
    }
  }
}

TEST(WindowLetterboxTest, WindowPositionsMapBackToTheModePixelShownThere) {
  const int sizes[][2] = {{1001, 677}, {640, 480}, {1920, 1080}, {800, 900}, {2560, 1440}};
  for (const auto& size : sizes) {
    for (int mode_h : {350, 200}) {
      SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " mode height " << mode_h);
      const Letterbox box(size[0], size[1], 640, mode_h);
      const PixelRect r = box.Picture();
      // The centre of every mode pixel's area, drawn into the window, maps back to that pixel.
      for (int mx = 0; mx < 640; ++mx) {
        // Each mode pixel is r.w / 640 window pixels wide. The half added to mx finds its centre,
        // and the half taken off at the end is there because a whole position names the middle of
        // a window pixel. At 1920x1080, mode pixel 0 gives 240 + 0.5 * 2.25 - 0.5 = 240.625.
        const double x = r.x + (mx + 0.5) * r.w / 640.0 - 0.5;
        ASSERT_EQ(box.ToMode(x, r.y + r.h / 2.0).x, mx);
      }
      for (int my = 0; my < mode_h; ++my) {
        const double y = r.y + (my + 0.5) * r.h / mode_h - 0.5;
        ASSERT_EQ(box.ToMode(r.x + r.w / 2.0, y).y, my);
      }
      // The picture's corner pixels, and the bars and beyond the window clamped to the edge.
      EXPECT_EQ(box.ToMode(r.x, r.y).x, 0);
      EXPECT_EQ(box.ToMode(r.x, r.y).y, 0);
      EXPECT_EQ(box.ToMode(r.x + r.w - 1, r.y + r.h - 1).x, 639);
      EXPECT_EQ(box.ToMode(r.x + r.w - 1, r.y + r.h - 1).y, mode_h - 1);
      EXPECT_EQ(box.ToMode(-50, -50).x, 0);
      EXPECT_EQ(box.ToMode(-50, -50).y, 0);
      EXPECT_EQ(box.ToMode(size[0] + 50, size[1] + 50).x, 639);
      EXPECT_EQ(box.ToMode(size[0] + 50, size[1] + 50).y, mode_h - 1);
    }
  }
}

// Each axis is rounded up by itself and is at least 1. For 1920x1080 with 350 rows the picture is
// 1440x1080, so 1440 / 640 = 2.25 becomes 3 and 1080 / 350 = 3.09 becomes 4. One pixel over is
// enough: 641 / 640 already needs 2.
TEST(WindowLetterboxTest, CrispScaleIsTheSmallestWholeMultipleCoveringThePicture) {
  const struct {
    int out_w, out_h, mode_h;
    WholeScale scale;
  } cases[] = {
      {640, 480, 480, {1, 1}},  {640, 480, 350, {1, 2}},   {641, 481, 480, {2, 2}},
      {1280, 960, 200, {2, 5}}, {1920, 1080, 350, {3, 4}}, {100, 75, 480, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h << " mode height " << c.mode_h);
    const WholeScale scale = Letterbox(c.out_w, c.out_h, 640, c.mode_h).Crisp();
    EXPECT_EQ(scale.x, c.scale.x);
    EXPECT_EQ(scale.y, c.scale.y);
  }
}

}  // namespace
}  // namespace pentoro
