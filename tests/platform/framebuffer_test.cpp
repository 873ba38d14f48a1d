#include "platform/devices/Framebuffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framebuffer_fixture.h"
#include "support/Png.h"
#include "support/ScratchDir.h"

namespace pentoro {
namespace {

using testing::InstalledFonts;
using testing::ScaledY;

// Every pixel of the drawing page that differs from "`inside` within the rectangle, `outside`
// elsewhere", as a count (0 when the page is exactly that).
int Mismatches(const Framebuffer& fb, int x1, int y1, int x2, int y2, int inside, int outside) {
  int wrong = 0;
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) {
      const bool in = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      if (fb.PixelAt(x, y) != (in ? inside : outside)) ++wrong;
    }
  }
  return wrong;
}

int Count(const Framebuffer& fb, int attribute) {
  int count = 0;
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) count += fb.PixelAt(x, y) == attribute;
  }
  return count;
}

std::vector<int> Snapshot(const Framebuffer& fb) {
  std::vector<int> pixels;
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) pixels.push_back(fb.PixelAt(x, y));
  }
  return pixels;
}

TEST(FramebufferTest, StartsInTextModeWithGreyOnBlack) {
  Framebuffer fb(InstalledFonts());
  EXPECT_EQ(fb.Mode(), 0);
  EXPECT_EQ(fb.Foreground(), 7);
  EXPECT_EQ(fb.CursorRow(), 1);
  EXPECT_EQ(fb.CursorColumn(), 1);
  EXPECT_EQ(fb.Height(), 350);
}

TEST(FramebufferTest, ModeChangeClearsAndPageSelectionKeeps) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9, 1, 0);
  EXPECT_EQ(fb.DrawPage(), 1);
  fb.FillBox(0, 0, 9, 9, 4);
  fb.Locate(5, 7);
  fb.SetMode(9, 0, 1);  // same mode: pages only
  EXPECT_EQ(fb.PixelAt(0, 0), 0);
  fb.SetMode(9, 1, 1);
  EXPECT_EQ(fb.PixelAt(9, 9), 4);
  EXPECT_EQ(fb.CursorRow(), 5);

  fb.SetMode(9, 2, 7);  // no such pages
  EXPECT_EQ(fb.DrawPage(), 0);
  EXPECT_EQ(fb.ShownPage(), 0);

  fb.SetMode(2, 1, 1);  // one page only
  EXPECT_EQ(fb.DrawPage(), 0);
  EXPECT_EQ(fb.ShownPage(), 0);
  EXPECT_EQ(fb.Height(), 200);
  EXPECT_EQ(fb.CellHeight(), 8);
  EXPECT_EQ(fb.CursorRow(), 1);
  EXPECT_EQ(fb.Foreground(), 1);
  fb.SetMode(9, 1, 1);
  EXPECT_EQ(fb.PixelAt(9, 9), 0);  // a different mode cleared both pages
  EXPECT_EQ(fb.Foreground(), 15);
}

TEST(FramebufferTest, TwoColourRowsOfTheScaledBoardSpace) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(2);
  const struct {
    int board_y, pixel_row;
  } cases[] = {{13, 7}, {29, 17}, {166, 95}, {183, 105}, {220, 126}, {319, 182}, {349, 199}};
  for (const auto& c : cases) {
    fb.Clear();
    fb.FillBox(5, ScaledY(c.board_y), 5, ScaledY(c.board_y), 1);
    EXPECT_EQ(Mismatches(fb, 5, c.pixel_row, 5, c.pixel_row, 1, 0), 0) << "y " << c.board_y;
  }
}

TEST(FramebufferTest, CoordinatesRoundHalvesToEven) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.FillBox(2.5f, 3.5f, 4.5f, 5.49f, 6);
  EXPECT_EQ(Mismatches(fb, 2, 4, 4, 5, 6, 0), 0);
}

TEST(FramebufferTest, BoxCoversExactlyItsCornersInBothModes) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.FillBox(340, 29, 220, 13, 4);  // corners in either order
  EXPECT_EQ(Mismatches(fb, 220, 13, 340, 29, 4, 0), 0);

  fb.SetMode(2);
  fb.FillBox(220, ScaledY(13), 340, ScaledY(29), 1);
  EXPECT_EQ(Mismatches(fb, 220, 7, 340, 17, 1, 0), 0);

  fb.FillBox(-50, 700, 800, -3, 1);  // clipped to the page
  EXPECT_EQ(Mismatches(fb, 0, 0, 639, 199, 1, 0), 0);
}

TEST(FramebufferTest, PaintStopsAtItsBorderAndCrossesItsOwnColour) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  // A frame of colour 2 around (10..30, 10..20), with a line of the paint colour inside it.
  fb.FillBox(9, 9, 31, 21, 2);
  fb.FillBox(10, 10, 30, 20, 0);
  fb.FillBox(20, 10, 20, 20, 5);
  fb.Paint(12, 12, 5, 2);
  EXPECT_EQ(Count(fb, 5), 21 * 11);
  EXPECT_EQ(Count(fb, 2), 23 * 13 - 21 * 11);
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(fb.PixelAt(x, 15), 5) << x;

  fb.Paint(9, 9, 7, 2);  // starting on the border fills nothing
  EXPECT_EQ(Count(fb, 7), 0);
}

TEST(FramebufferTest, CircleHasTheModesAspect) {
  Framebuffer fb(InstalledFonts());
  const struct {
    int mode, half_height;
  } cases[] = {{9, 3}, {2, 2}};  // 4 x 35/48 and 4 x 5/12, rounded
  for (const auto& c : cases) {
    fb.SetMode(c.mode);
    fb.Circle(100, 50, 4, 1);
    int top = 999, bottom = -1, left = 999, right = -1;
    for (int y = 0; y < fb.Height(); ++y) {
      for (int x = 0; x < fb.Width(); ++x) {
        if (fb.PixelAt(x, y) == 0) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    EXPECT_EQ(left, 96) << "mode " << c.mode;
    EXPECT_EQ(right, 104) << "mode " << c.mode;
    EXPECT_EQ(top, 50 - c.half_height) << "mode " << c.mode;
    EXPECT_EQ(bottom, 50 + c.half_height) << "mode " << c.mode;
    EXPECT_EQ(fb.PixelAt(100, 50), 0) << "the centre is inside, not on the outline";
  }
}

TEST(FramebufferTest, FillFromACircleCentreNeverLeaks) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2}) {
    fb.SetMode(mode);
    const double aspect = mode == 9 ? 35.0 / 48.0 : 5.0 / 12.0;
    for (float radius : {1.0f, 2.0f, 3.0f, 4.0f, 4.5f, 7.0f, 10.0f, 23.0f, 60.0f}) {
      fb.Clear();
      fb.Circle(320, 100.4f, radius, 1);
      fb.Paint(320, 100.4f, 3, 1);
      const int reach_x = int(std::ceil(radius + 0.5));
      const int reach_y = int(std::ceil(radius * aspect + 0.5));
      int leaked = 0;
      for (int y = 0; y < fb.Height(); ++y) {
        for (int x = 0; x < fb.Width(); ++x) {
          if (fb.PixelAt(x, y) != 0 && (std::abs(x - 320) > reach_x || std::abs(y - 100) > reach_y))
            ++leaked;
        }
      }
      EXPECT_EQ(leaked, 0) << "mode " << mode << " radius " << radius;
    }
  }
}

// The outline is, by definition, every pixel whose centre is inside the ellipse grown by half
// a pixel and that has one of its eight neighbours outside it. The drawing works in spans;
// this checks it against the definition pixel by pixel: whole, cut by every edge of the page,
// at fractional centres and radii, in both aspects.
TEST(FramebufferTest, CircleOutlineIsExactlyTheDefinitionsPixels) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2}) {
    fb.SetMode(mode);
    const double aspect = 4.0 * fb.Height() / (3.0 * fb.Width());
    const float centres[][2] = {{320, 100.4f}, {3, 5},     {637.5f, 198}, {320, -6},
                                {-10, 120},    {100, 345}, {650, 50}};
    for (const auto& centre : centres) {
      for (float radius : {0.0f, 0.4f, 1.0f, 2.5f, 4.0f, 4.5f, 7.3f, 16.0f, 61.7f, 300.0f}) {
        fb.Clear();
        fb.Circle(centre[0], centre[1], radius, 1);
        const int x0 = static_cast<int>(std::nearbyint(centre[0]));
        const int y0 = static_cast<int>(std::nearbyint(centre[1]));
        const double rx = radius + 0.5, ry = radius * aspect + 0.5;
        auto inside = [&](int dx, int dy) {
          const double u = dx / rx, v = dy / ry;
          return u * u + v * v <= 1.0;
        };
        int wrong = 0;
        for (int y = 0; y < fb.Height(); ++y) {
          for (int x = 0; x < fb.Width(); ++x) {
            const int dx = x - x0, dy = y - y0;
            bool edge = false;
            if (inside(dx, dy)) {
              for (int ny = -1; ny <= 1; ++ny) {
                for (int nx = -1; nx <= 1; ++nx) edge = edge || !inside(dx + nx, dy + ny);
              }
            }
            wrong += fb.PixelAt(x, y) != (edge ? 1 : 0);
          }
        }
        EXPECT_EQ(wrong, 0) << "mode " << mode << " centre " << centre[0] << "," << centre[1]
                            << " radius " << radius;
      }
    }
  }
}

// The fill keeps its record of reached pixels from one fill to the next: a second fill of the
// same region, and one after a change of mode, must reach what a first fill reaches.
TEST(FramebufferTest, RepeatedFillsReachTheSameRegion) {
  Framebuffer fb(InstalledFonts());
  for (int round = 0; round < 3; ++round) {
    fb.SetMode(9);
    const int paint = 2 + round % 2;
    fb.Circle(200, 80, 30, 1);
    fb.Paint(200, 80, paint, 1);
    const int inner = Count(fb, paint);
    EXPECT_GT(inner, 1000) << "round " << round;
    fb.Paint(200, 80, paint, 1);  // over its own colour: the same pixels again
    EXPECT_EQ(Count(fb, paint), inner) << "round " << round;
    fb.Paint(0, 0, 4, 1);  // the outside, up to the same outline
    EXPECT_EQ(Count(fb, 4) + inner + Count(fb, 1), fb.Width() * fb.Height()) << "round " << round;
    fb.SetMode(2);  // a fill of the shorter page in between
    fb.Paint(0, 0, 1, 1);
    EXPECT_EQ(Count(fb, 1), fb.Width() * fb.Height()) << "round " << round;
  }
}

// The fill reaches exactly the 4-connected region of its start: on a page of combs, pockets
// that open only downwards or only to one side, diagonal gaps, the page's edges and patches
// already in the paint colour, against a plain pixel-by-pixel walk of the same page.
TEST(FramebufferTest, FillReachesExactlyTheConnectedRegion) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  const int border = 1, paint = 6;
  for (int x = 20; x < 620; x += 24) {  // combs hanging from the top and rising from the bottom
    fb.FillBox(static_cast<float>(x), 0, static_cast<float>(x + 3), 300, border);
    fb.FillBox(static_cast<float>(x + 12), 40, static_cast<float>(x + 15), 349, border);
    fb.FillBox(static_cast<float>(x + 4), 100, static_cast<float>(x + 9), 103, border);
  }
  fb.FillBox(300, 150, 340, 190, border);  // a closed box, never reached from outside
  fb.FillBox(310, 160, 330, 180, 0);
  for (int i = 0; i < 60; ++i) {  // a diagonal stair: touching corners only, no wall
    fb.FillBox(static_cast<float>(100 + i), static_cast<float>(200 + i),
               static_cast<float>(100 + i), static_cast<float>(200 + i), border);
  }
  fb.FillBox(50, 320, 70, 330, paint);  // already in the paint colour, and another colour
  fb.FillBox(200, 5, 210, 15, paint);
  fb.FillBox(400, 60, 405, 70, 9);
  for (const auto& [sx, sy] : std::vector<std::pair<int, int>>{{5, 345}, {320, 170}, {639, 0}}) {
    const std::vector<int> before = Snapshot(fb);
    const int w = fb.Width(), h = fb.Height();
    std::vector<int> expected = before;
    std::vector<bool> seen(before.size());
    std::vector<int> todo;
    if (before[static_cast<std::size_t>(sy * w + sx)] != border) todo.push_back(sy * w + sx);
    while (!todo.empty()) {
      const int at = todo.back();
      todo.pop_back();
      const auto i = static_cast<std::size_t>(at);
      if (seen[i] || before[i] == border) continue;
      seen[i] = true;
      expected[i] = paint;
      const int x = at % w, y = at / w;
      if (x > 0) todo.push_back(at - 1);
      if (x < w - 1) todo.push_back(at + 1);
      if (y > 0) todo.push_back(at - w);
      if (y < h - 1) todo.push_back(at + w);
    }
    fb.Paint(static_cast<float>(sx), static_cast<float>(sy), paint, border);
    EXPECT_EQ(Snapshot(fb), expected) << "from " << sx << "," << sy;
  }
}

TEST(FramebufferTest, PipIsASolidDiscOnTheFace) {
  // A die face with one pip, as the game draws it: circle then fill in the shadow colour.
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2}) {
    fb.SetMode(mode);
    const int face = mode == 9 ? 15 : 1, pip = mode == 9 ? 8 : 0;
    const auto y = [&](double board_y) { return mode == 9 ? float(board_y) : ScaledY(board_y); };
    fb.FillBox(100, y(237), 160, y(277), face);
    fb.Circle(130, y(257), 4, pip);
    fb.Paint(130, y(257), pip, pip);
    const int cy = int(std::nearbyint(y(257)));
    for (int x = 126; x <= 134; ++x) EXPECT_EQ(fb.PixelAt(x, cy), pip) << "mode " << mode;
    EXPECT_EQ(fb.PixelAt(125, cy), face);
    EXPECT_EQ(fb.PixelAt(135, cy), face);
    EXPECT_EQ(fb.PixelAt(130, cy - 4), face);
    EXPECT_EQ(fb.PixelAt(130, cy + 4), face);
    EXPECT_EQ(fb.PixelAt(100, int(std::nearbyint(y(237)))), face);
    EXPECT_EQ(fb.PixelAt(160, int(std::nearbyint(y(277)))), face);
  }
}

TEST(FramebufferTest, PrintPaintsWholeCellsInTheForeground) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2}) {
    fb.SetMode(mode);
    fb.FillBox(0, 0, 639, 199, 1);
    fb.SetColor(14, 0);  // ignored in mode 2: text is 1 on 0 there
    fb.Locate(2, 3);
    fb.Print("A", false);
    const int h = fb.CellHeight(), ink = mode == 9 ? 14 : 1;
    const std::uint8_t* glyph =
        mode == 9 ? InstalledFonts().Glyph8x14('A') : InstalledFonts().Glyph8x8('A');
    int wrong = 0;
    for (int y = h - 1; y <= 2 * h; ++y) {
      for (int x = 15; x <= 24; ++x) {
        const bool cell = x >= 16 && x < 24 && y >= h && y < 2 * h;
        const int expected = !cell ? 1 : (glyph[y - h] & (0x80 >> (x - 16))) ? ink : 0;
        if (fb.PixelAt(x, y) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "mode " << mode;
    EXPECT_EQ(fb.CursorColumn(), 4);
  }
}

TEST(FramebufferTest, CursorMovesLikeTheTeletype) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.Locate(3, 10);
  fb.Print("abc", false);
  EXPECT_EQ(fb.CursorRow(), 3);
  EXPECT_EQ(fb.CursorColumn(), 13);
  fb.Print("d", true);
  EXPECT_EQ(fb.CursorRow(), 4);
  EXPECT_EQ(fb.CursorColumn(), 1);

  fb.Locate(4, 79);
  fb.Print("xyz", false);  // runs past column 80 onto the next row
  EXPECT_EQ(fb.CursorRow(), 5);
  EXPECT_EQ(fb.CursorColumn(), 2);

  fb.Locate(6, 1);
  fb.Print(std::string(80, 'w'), true);  // a full row and its line end take one row
  EXPECT_EQ(fb.CursorRow(), 7);
  EXPECT_EQ(fb.CursorColumn(), 1);

  fb.Locate(0, 99);  // clamped to the grid
  EXPECT_EQ(fb.CursorRow(), 1);
  EXPECT_EQ(fb.CursorColumn(), 80);
}

TEST(FramebufferTest, ScrollMovesPixelsUpOneCell) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.FillBox(0, 14, 639, 27, 4);    // text row 2
  fb.FillBox(0, 336, 639, 349, 2);  // text row 25
  fb.Locate(25, 1);
  fb.Print(std::string(80, ' '), false);  // fills row 25 without scrolling
  EXPECT_EQ(fb.PixelAt(0, 14), 4);
  fb.Print("", true);
  EXPECT_EQ(Mismatches(fb, 0, 0, 639, 13, 4, 0), 0);
  EXPECT_EQ(fb.CursorRow(), 25);
}

TEST(FramebufferTest, PaletteShowsAttributeZeroAsTheBackground) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) fb.FillBox(c * 10, 0, c * 10 + 9, 9, c);
  std::vector<std::uint32_t> rgb;
  fb.RenderShown(rgb);
  ASSERT_EQ(rgb.size(), 640u * 350u);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(rgb[c * 10 + 5], expected[c]) << c;

  const auto version = fb.ShownVersion();
  fb.SetColor(15, 56);
  EXPECT_GT(fb.ShownVersion(), version);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb[5], 0x555555u);
  EXPECT_EQ(rgb[640 * 100], 0x555555u);
  EXPECT_EQ(fb.PixelAt(5, 5), 0);  // the stored attribute is unchanged
  fb.SetColor(15, 0);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb[5], 0x000000u);

  fb.SetMode(2);
  fb.FillBox(0, 0, 0, 0, 1);
  fb.RenderShown(rgb);
  ASSERT_EQ(rgb.size(), 640u * 200u);
  EXPECT_EQ(rgb[0], 0xFFFFFFu);
  EXPECT_EQ(rgb[1], 0x000000u);
}

TEST(FramebufferTest, EgaValuesToRgb) {
  const struct {
    int ega;
    std::uint32_t rgb;
  } cases[] = {{0, 0x000000}, {1, 0x0000AA},  {4, 0xAA0000},  {7, 0xAAAAAA}, {20, 0xAA5500},
               {8, 0x000055}, {56, 0x555555}, {57, 0x5555FF}, {63, 0xFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(Framebuffer::EgaRgb(c.ega), c.rgb) << c.ega;
}

TEST(FramebufferTest, TextModeRendersCellsInTheirColours) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(0);
  fb.SetColor(14, 1);
  fb.Locate(1, 1);
  fb.Print("\xDB ", false);  // a full block, then a blank
  std::vector<std::uint32_t> rgb;
  fb.RenderShown(rgb);
  ASSERT_EQ(rgb.size(), 640u * 350u);
  EXPECT_EQ(rgb[0], 0xFFFF55u);
  EXPECT_EQ(rgb[640 * 13 + 7], 0xFFFF55u);
  EXPECT_EQ(rgb[8], 0x0000AAu);
  EXPECT_EQ(rgb[16], 0x000000u);  // untouched cells are grey on black blanks

  fb.SetTextCell(2, 1, 219, 4, 0);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb[640 * 14], 0xAA0000u);
}

// The colours of the 14 scan lines of text cell (row, column), each line as one colour or
// 0xFF000000 when its pixels differ.
std::vector<std::uint32_t> CellLines(const std::vector<std::uint32_t>& rgb, int row, int column) {
  std::vector<std::uint32_t> lines;
  for (int y = 0; y < 14; ++y) {
    const std::uint32_t* line = &rgb[((row - 1) * 14 + y) * 640 + (column - 1) * 8];
    lines.push_back(std::all_of(line, line + 8, [&](std::uint32_t c) { return c == line[0]; })
                        ? line[0]
                        : 0xFF000000u);
  }
  return lines;
}

TEST(FramebufferTest, TextCursorIsTheEgaUnderlineInTheCellsForeground) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(0);
  fb.SetTextCell(3, 80, ' ', 14, 1);  // a blank, yellow on blue
  std::vector<std::uint32_t> rgb, before;
  fb.RenderShown(before);
  const std::string dump = fb.TextDump();
  EXPECT_FALSE(fb.TextCursorDrawn()) << "no cursor until one is set";

  auto version = fb.ShownVersion();
  fb.SetTextCursor(3, 80, true);
  EXPECT_GT(fb.ShownVersion(), version);
  EXPECT_TRUE(fb.TextCursorDrawn());
  fb.RenderShown(rgb);
  std::vector<std::uint32_t> expected(14, 0x0000AAu);
  expected[11] = expected[12] = 0xFFFF55u;
  EXPECT_EQ(CellLines(rgb, 3, 80), expected) << "scan lines 11 and 12, the bottom line free";
  int changed = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) changed += rgb[i] != before[i];
  EXPECT_EQ(changed, 16) << "nothing but the two lines of the cursor";
  EXPECT_EQ(fb.TextDump(), dump) << "the cursor is not part of the text";

  // Over a glyph the lines take its foreground colour: a full block stays one colour.
  fb.SetTextCell(3, 80, 219, 4, 0);
  fb.RenderShown(rgb);
  EXPECT_EQ(CellLines(rgb, 3, 80), std::vector<std::uint32_t>(14, 0xAA0000u));

  // The hidden half of the blink, a hidden cursor and a mode change draw nothing.
  version = fb.ShownVersion();
  fb.SetTextCursorBlink(false);
  EXPECT_GT(fb.ShownVersion(), version) << "the window must present the change";
  fb.SetTextCell(3, 80, ' ', 14, 1);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb, before);
  fb.SetTextCursorBlink(true);
  fb.SetTextCursor(3, 80, false);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb, before);
  fb.SetTextCursor(1, 1, true);
  fb.SetMode(9);
  fb.SetMode(0);
  EXPECT_FALSE(fb.TextCursorDrawn());
}

TEST(FramebufferTest, TextCursorBlinksAtASixteenthOfTheFieldRate) {
  const double half = 8.0 / 60.0;
  const struct {
    double seconds;
    bool shown;
    double next_change;
  } cases[] = {
      {0, true, half},
      {half - 0.001, true, half},
      {half + 0.001, false, 2 * half},
      {2 * half + 0.001, true, 3 * half},
      {3600 + 0.05, true, std::ceil((3600 + 0.05) / half) * half},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextCursorBlinkShown(c.seconds), c.shown) << c.seconds;
    EXPECT_NEAR(NextTextCursorBlinkChange(c.seconds), c.next_change, 1e-9) << c.seconds;
  }
  EXPECT_NEAR(1 / kCursorBlinkPeriodSeconds, 3.75, 1e-12);
}

TEST(FramebufferTest, SavedRectanglesComeBackUnchanged) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.FillBox(0, 0, 639, 349, 3);
  fb.Circle(200, 100, 30, 12);
  fb.Locate(8, 20);
  fb.Print("Saved", false);
  const std::vector<int> before = Snapshot(fb);

  const Framebuffer::Image image = fb.GetImage(250.5f, 130, 150, 60);
  EXPECT_EQ(image.width, 101);  // 250.5 rounds to 250
  EXPECT_EQ(image.height, 71);
  fb.FillBox(150, 60, 250, 130, 0);
  fb.PutImage(150, 60, image);
  EXPECT_EQ(Snapshot(fb), before);

  // Put elsewhere, the copy lands with its top-left corner at the point, clipped at the edge.
  fb.PutImage(600, 300, image);
  EXPECT_EQ(fb.PixelAt(600 + 30, 300 + 40), before[(60 + 40) * 640 + 150 + 30]);
  EXPECT_EQ(fb.PixelAt(639, 349), before[(60 + 49) * 640 + 150 + 39]);
}

TEST(FramebufferTest, VersionsFollowDrawingAndTheShownPage) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9, 1, 0);
  auto shown = fb.ShownVersion(), drawn = fb.DrawVersion();
  fb.FillBox(0, 0, 5, 5, 2);  // hidden page
  EXPECT_EQ(fb.ShownVersion(), shown);
  EXPECT_GT(fb.DrawVersion(), drawn);
  fb.SetMode(9, 1, 1);
  EXPECT_GT(fb.ShownVersion(), shown);
  shown = fb.ShownVersion();
  fb.Print("x", false);
  EXPECT_GT(fb.ShownVersion(), shown);
  shown = fb.ShownVersion();
  fb.SetColor(15, 0);  // nothing visible changes
  EXPECT_EQ(fb.ShownVersion(), shown);
}

TEST(FramebufferTest, WritesAnRgbPngAtTheModesSize) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(2);
  fb.FillBox(10, 20, 10, 20, 1);
  const testing_support::ScratchDir dir("framebuffer_test");
  const std::string path = dir / "framebuffer_test.png";
  std::string error;
  ASSERT_TRUE(fb.WritePng(path, error)) << error;

  const testing_support::Picture picture = testing_support::ReadPng(path);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 200);
  ASSERT_EQ(picture.rgb.size(), 640u * 200u);
  EXPECT_EQ(picture.At(10, 20) >> 16, 255u);
  EXPECT_EQ(picture.At(11, 20) >> 16, 0u);

  EXPECT_FALSE(fb.WritePng("/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace pentoro
