// Only what changed is written again: the picture's updates for pages that differ in one box.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/TerminalPicture.h"

namespace {

using pentoro::PictureMode;
using pentoro::TerminalLayout;
using pentoro::TerminalPicture;
using pentoro::TerminalSize;

constexpr int kW = 640, kH = 350;

std::vector<std::uint32_t> Page(std::uint32_t background) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(kW * kH), background);
}
void Box(std::vector<std::uint32_t>& page, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) page[static_cast<std::size_t>(y * kW + x)] = rgb;
}

// The rows or the columns (1-based) the cursor is sent to.
std::set<int> MovedTo(const std::string& out, int which) {
  std::set<int> rows;
  const std::regex cup("\x1b\\[(\\d+);(\\d+)H");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), cup); it != std::sregex_iterator();
       ++it)
    rows.insert(std::stoi((*it)[which]));
  return rows;
}
std::set<int> RowsMovedTo(const std::string& out) { return MovedTo(out, 1); }

TEST(TerminalPicture, WritesOnlyTheCellsAndStripsThatChanged) {
  const struct {
    PictureMode mode;
    TerminalSize size;
  } cases[] = {
      {PictureMode::kSymbols, {160, 50, 0, 0}},   {PictureMode::kSextants, {160, 50, 0, 0}},
      {PictureMode::kSixel, {100, 40, 800, 640}}, {PictureMode::kKitty, {100, 40, 800, 640}},
      {PictureMode::kIterm, {100, 40, 900, 720}},
  };
  for (const auto& c : cases) {
    const char* name = pentoro::PictureModeName(c.mode);
    TerminalPicture picture(c.mode, true);
    const TerminalLayout layout = picture.LayoutFor(c.size);
    picture.SetLayout(layout);
    std::vector<std::uint32_t> page = Page(0x0000AA);
    std::string whole, again, box;
    picture.Update(page, kW, kH, whole);
    EXPECT_EQ(whole.rfind("\x1b[0m\x1b[2J", 0), 0u) << name << ": a first picture clears";
    picture.Update(page, kW, kH, again);
    EXPECT_EQ(again, "") << name << ": nothing changed, nothing written";

    // A box in rows 140..160 of the mode: the cells over it and nothing else.
    Box(page, 300, 140, 340, 160, 0xFFFF55);
    picture.Update(page, kW, kH, box);
    const std::set<int> rows = RowsMovedTo(box);
    ASSERT_FALSE(rows.empty()) << name;
    const int first = layout.Top() + 140 * layout.Height() / kH + 1;
    const int last = layout.Top() + 160 * layout.Height() / kH + 1;
    EXPECT_GE(*rows.begin(), first - 2) << name;
    EXPECT_LE(*rows.rbegin(), last + 1) << name;
    // ... and in those rows only the cells across it (a kitty image is replaced whole, and the
    // first picture's span whole rows).
    const std::set<int> columns = MovedTo(box, 2);
    if (c.mode != PictureMode::kKitty) {
      EXPECT_GE(*columns.begin(), layout.Left() + 300 * layout.Width() / kW) << name;
      EXPECT_LE(*columns.rbegin(), layout.Left() + 340 * layout.Width() / kW + 2) << name;
    }
    if (c.mode != PictureMode::kSixel) {  // sixel packs a page of one colour into little
      EXPECT_LT(box.size() * 10, whole.size()) << name << ": a small part of the whole";
    }

    // The terminal's screen was lost: everything again.
    std::string redrawn;
    picture.Invalidate();
    picture.Update(page, kW, kH, redrawn);
    EXPECT_GT(redrawn.size(), whole.size() / 2) << name;
  }
}

}  // namespace
