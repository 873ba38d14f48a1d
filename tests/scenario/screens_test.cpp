// Pictures of a turn: dice set aside after a roll, and the banner one second in. Goldens
// (checked by eye) prove nothing changed; the probes are worked out from the coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Harness.h"

using scenario::Picture;
using scenario::ReadPng;
using scenario::Result;
using scenario::RunPentoro;

namespace {

// The keys 2 and 4 set those dice aside. The two sixes stay queued, since no second R follows, so
// the picture still shows the first roll.
const std::string kMarked = "1Ann<Enter>n<dice 1 2 3 4 5>R<dice 6 6>24";
// A first round is scored as chance and passed on, so the five of a kind that raises the banner
// comes in round 2.
const std::string kBanner = "1Ann<Enter>n<dice 1 2 3 4 5>RSCN<dice 5 5 5 5 5>R<wait 1>";

void ExpectGolden(const Result& run, const std::string& name) {
  scenario::ExpectMatchesGolden(run.File("shot.png"), name);
}

// The picture is taken after all the keys, under the fixed name that ExpectGolden reads. The fixed
// seed keeps whatever the game draws at random the same from run to run, which a golden needs.
Result Shot(const std::string& keys, const char* adapter) {
  return RunPentoro(keys + "<shot shot.png>", {"--adapter", adapter, "--seed", "2"});
}

TEST(Screens, DiceSetAsideColourMode) {
  const Result run = Shot(kMarked, "ega");
  ExpectGolden(run, "marked-ega.png");
  const Picture p = ReadPng(run.File("shot.png"));
  // Die n starts at x = 100 * n, y = 237, so (230, 257) is the point (30, 20) inside die 2. It
  // must show the tray's grey, not the white of a face.
  EXPECT_EQ(p.At(230, 257), 0xAAAAAAu) << "die 2 vanished into the tray";
  EXPECT_EQ(p.At(265, 280), 0xAAAAAAu) << "its shadow too";
  EXPECT_EQ(p.At(430, 257), 0xAAAAAAu) << "die 4";
  EXPECT_EQ(p.At(102, 239), 0xFFFFFFu) << "die 1 face";
  EXPECT_EQ(p.At(130, 257), 0x555555u) << "die 1 shows one pip, at (30,20)";
  EXPECT_EQ(p.At(120, 247), 0xFFFFFFu) << "and no other";
  // Less the corner (300, 237), these are the points (20, 10), (40, 30) and (30, 20): the diagonal
  // of a three.
  for (const auto& [x, y] : {std::pair{320, 247}, {340, 267}, {330, 257}})
    EXPECT_EQ(p.At(x, y), 0x555555u) << "die 3 pip at " << x << "," << y;
}

TEST(Screens, DiceSetAsideTwoColourMode) {
  const Result run = Shot(kMarked, "cga");
  ExpectGolden(run, "marked-cga.png");
  const Picture p = ReadPng(run.File("shot.png"));
  // Rows are the colour mode's times 4/7, so 257 becomes 147. Tray and pips are both black here,
  // which is why the white face of die 1 is probed as well.
  EXPECT_EQ(p.At(230, 147), 0x000000u) << "die 2 vanished (the tray is 0)";
  EXPECT_EQ(p.At(102, 136), 0xFFFFFFu) << "die 1 face (237 -> 135)";
  EXPECT_EQ(p.At(130, 147), 0x000000u) << "die 1 pip (257 -> 147)";
}

TEST(Screens, BannerOneSecondIn) {
  // The banner alternates between two lines, and the picture may catch either. Both must be
  // exactly 80 columns, and the uneven gaps in line B are part of the expected text.
  const std::string line_a =
      "PENTORO         PENTORO         PENTORO         PENTORO         PENTORO         ";
  const std::string line_b =
      "        PENTORO         PENTORO        PENTORO         PENTORO          PENTORO ";
  for (const char* adapter : {"ega", "cga"}) {
    const Result run = Shot(kBanner + "<text shot.txt>", adapter);
    ExpectGolden(run, std::string("banner-") + adapter + ".png");
    const std::string dump = scenario::ReadFile(run.File("shot.txt"));
    // A row of the dump is 80 characters and a newline, so the second row starts at offset 81.
    const std::string row2 = dump.substr(81, 80);
    ASSERT_TRUE(row2 == line_a || row2 == line_b) << row2;
    const Picture p = ReadPng(run.File("shot.png"));
    // Text row 2 starts one cell down: pixel rows 14 to 27 with ega, 8 to 15 with cga.
    const int cell_top = std::string(adapter) == "ega" ? 14 : 8, cell_height = cell_top;
    // Column 9 holds a P in line B and a blank in line A.
    std::uint32_t glyph = 0;
    // Keeps the colour of the last pixel that is not black; glyph stays 0 if the cell is blank.
    for (int y = cell_top; y < cell_top + cell_height; ++y)
      for (int x = 64; x < 72; ++x)
        if (p.At(x, y) != 0) glyph = p.At(x, y);
    const std::uint32_t red = std::string(adapter) == "ega" ? 0xAA0000u : 0xFFFFFFu;
    EXPECT_EQ(glyph, row2 == line_a ? 0u : red)
        << "line B is red in colour mode, white in two-colour mode";
    EXPECT_EQ(p.At(7, cell_top + 3), 0x000000u) << "the text cell covers the left edge";
  }
}

}  // namespace
