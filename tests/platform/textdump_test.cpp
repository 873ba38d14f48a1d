#include <gtest/gtest.h>

#include <string>

#include "framebuffer_fixture.h"
#include "platform/devices/Framebuffer.h"

namespace pentoro {
namespace {

using testing::DumpLine;
using testing::InstalledFonts;

const std::string kBlankLine(80, ' ');

// A dump line holding UTF-8 `text` from `column` on, blanks elsewhere.
std::string LineWith(int column, const std::string& text) {
  int characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return std::string(column - 1, ' ') + text + std::string(80 - (column - 1) - characters, ' ');
}

// Draws `code` of the 8x14 table into text cell (row, column) of mode 9 pixel by pixel, in
// `ink` over `paper`: cells no Print could make (neither colour is 0).
void DrawGlyph(Framebuffer& fb, int row, int column, std::uint8_t code, int ink, int paper) {
  Framebuffer::Image image{8, 14, std::vector<std::uint8_t>(8 * 14)};
  const std::uint8_t* glyph = InstalledFonts().Glyph8x14(code);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      image.pixels[y * 8 + x] = static_cast<std::uint8_t>((glyph[y] & (0x80 >> x)) ? ink : paper);
    }
  }
  fb.PutImage(float(8 * (column - 1)), float(14 * (row - 1)), image);
}

TEST(TextDumpTest, IsTwentyFiveLinesOfEightyCharacters) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {0, 9, 2}) {
    fb.SetMode(mode);
    std::string expected;
    for (int row = 0; row < 25; ++row) expected += kBlankLine + "\n";
    EXPECT_EQ(fb.TextDump(), expected) << "mode " << mode;
  }
}

TEST(TextDumpTest, ReadsPrintedTextInBothGraphicsModes) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2}) {
    fb.SetMode(mode);
    fb.FillBox(0, 0, 639, 349, 1);  // text paints its own cell background
    fb.SetColor(14, 0);
    fb.Locate(2, 29);
    fb.Print("Box full \x01\x7F\xEC", false);
    EXPECT_EQ(DumpLine(fb.TextDump(), 2), LineWith(29, "Box full ☺⌂∞")) << "mode " << mode;
  }
}

TEST(TextDumpTest, CellsThatAreNotOneGlyphReadAsBlanks) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  fb.Locate(1, 1);
  fb.SetColor(4, 0);
  fb.Print("ABCD", false);
  fb.FillBox(8, 0, 15, 13, 4);  // B covered by a box of the text's own colour
  fb.FillBox(16, 0, 16, 0, 9);  // a third colour in C
  fb.FillBox(24, 5, 31, 6, 4);  // D smudged into no glyph at all
  fb.Locate(2, 1);
  fb.SetColor(0, 0);
  fb.Print("hidden", false);      // ink on its own background
  fb.FillBox(0, 40, 639, 60, 2);  // a bare box across rows 3 to 5
  const std::string dump = fb.TextDump();
  EXPECT_EQ(DumpLine(dump, 1), LineWith(1, "A"));
  EXPECT_EQ(DumpLine(dump, 2), kBlankLine);
  EXPECT_EQ(DumpLine(dump, 3), kBlankLine);
  EXPECT_EQ(DumpLine(dump, 4), kBlankLine);
}

TEST(TextDumpTest, ReadsGlyphsInEitherColourAndPrefersAttributeZeroBehind) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9);
  DrawGlyph(fb, 1, 1, 'A', 0, 7);   // inverse: black letter on grey
  DrawGlyph(fb, 1, 2, 'z', 12, 3);  // neither colour is 0
  DrawGlyph(fb, 1, 3, 8, 15, 0);    // inverse bullet: also a bullet in black on white
  DrawGlyph(fb, 1, 4, 7, 0, 15);    // bullet in black on white: the inverse bullet over 0
  DrawGlyph(fb, 1, 5, 223, 4, 1);   // upper half block, or lower half the other way round
  DrawGlyph(fb, 1, 6, 219, 4, 1);   // full block: one colour
  EXPECT_EQ(DumpLine(fb.TextDump(), 1), LineWith(1, "Az◘◘▄ "));
}

TEST(TextDumpTest, LineEndOnTheLastRowScrollsTheDump) {
  Framebuffer fb(InstalledFonts());
  for (int mode : {9, 2, 0}) {
    fb.SetMode(mode);
    fb.Locate(24, 1);
    fb.Print("first", true);
    fb.Print("last", true);
    EXPECT_EQ(fb.CursorRow(), 25) << "mode " << mode;
    const std::string dump = fb.TextDump();
    EXPECT_EQ(DumpLine(dump, 23), LineWith(1, "first")) << "mode " << mode;
    EXPECT_EQ(DumpLine(dump, 24), LineWith(1, "last")) << "mode " << mode;
    EXPECT_EQ(DumpLine(dump, 25), kBlankLine) << "mode " << mode;

    fb.Locate(25, 78);
    fb.Print("wrap", false);  // running off row 25
    EXPECT_EQ(DumpLine(fb.TextDump(), 24), LineWith(78, "wra")) << "mode " << mode;
    EXPECT_EQ(DumpLine(fb.TextDump(), 25), LineWith(1, "p")) << "mode " << mode;
  }
}

TEST(TextDumpTest, ReadsTheShownPageOnly) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(9, 1, 0);
  fb.Print("on page one", false);
  EXPECT_EQ(DumpLine(fb.TextDump(), 1), kBlankLine);
  fb.SetMode(9, 1, 1);
  EXPECT_EQ(DumpLine(fb.TextDump(), 1), LineWith(1, "on page one"));
}

TEST(TextDumpTest, TextModeDumpsItsCells) {
  Framebuffer fb(InstalledFonts());
  fb.SetMode(0);
  fb.SetColor(14, 1);
  fb.Print("C:\\>", false);
  fb.SetTextCell(1, 6, 3, 4, 7);      // a heart
  fb.SetTextCell(1, 7, 255, 4, 7);    // an empty glyph
  fb.SetTextCell(1, 8, 'x', 5, 5);    // invisible
  fb.SetTextCell(1, 9, 0xC9, 15, 0);  // box drawing
  EXPECT_EQ(DumpLine(fb.TextDump(), 1), LineWith(1, "C:\\> ♥  ╔"));
}

}  // namespace
}  // namespace pentoro
