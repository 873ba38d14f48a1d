// The terminal's screen: the bytes the keys send, and how its cells read and draw in text mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framebuffer_fixture.h"
#include "key_events.h"
#include "platform/devices/Framebuffer.h"
#include "platform/interpreter/InterpreterScreen.h"

namespace pentoro {
namespace {

using testing::Extended;
using testing::Key;

// The optional fourth argument limits the choice to the first so many colours. Pure red goes to 4
// (AA0000, 85 off in one channel) and not to 12 (FF5555, 85 off in two). With a limit of 8, 3030F0
// has to settle for 1, although bright blue, 9, is nearer.
TEST(CommandInterpreterColors, NearestOfTheSixteenOrOfTheEightBackgrounds) {
  EXPECT_EQ(NearestTextColor(0xAA, 0x55, 0x00), 6);  // every palette colour is itself
  EXPECT_EQ(NearestTextColor(0x55, 0xFF, 0xFF), 11);
  EXPECT_EQ(NearestTextColor(0xFF, 0x00, 0x00), 4);
  EXPECT_EQ(NearestTextColor(0xFF, 0x60, 0x60), 12);
  EXPECT_EQ(NearestTextColor(0xFF, 0xFF, 0xFF, 8), 7);
  EXPECT_EQ(NearestTextColor(0x30, 0x30, 0xF0, 8), 1);
}

// The bytes one key sends, on a terminal that has first been sent `setup`.
std::string BytesOf(const KeyEvent& key, char erase = '\x7f', const std::string& setup = "") {
  std::string out;
  // The sink appends to `out` by reference, so `out` is declared first and outlives the screen.
  // The setup is written before the key, so a mode it switches on is in force when the key is
  // translated.
  InterpreterScreen screen([&out](std::string_view bytes) { out.append(bytes); });
  screen.Write(setup);
  screen.TypeKey(key, erase);
  return out;
}

TEST(TerminalKeys, TheGamesKeyTextsAsTerminalBytes) {
  struct Case {
    KeyEvent key;
    char erase;
    std::string setup;
    std::string bytes;
    const char* what;
  };
  // Backspace and Ctrl+H carry the same text, and only the Ctrl flag tells them apart. The bytes
  // of Alt+F are two literals because in a single one the f would be read as a further hex digit
  // of the escape.
  const Case cases[] = {
      {Key("a"), '\x7f', "", "a", "a letter"},
      {Key("\r"), '\x7f', "", "\r", "Enter"},
      {Key("\t"), '\x7f', "", "\t", "Tab"},
      {Key("\x1b"), '\x7f', "", "\x1b", "Escape"},
      {Key("\b"), '\x7f', "", "\x7f", "Backspace sends the erase character"},
      {Key("\b"), '\b', "", "\b", "... whichever the terminal takes"},
      {Key("\b", keyflag::kCtrl), '\x7f', "", "\b", "Ctrl+H is itself"},
      {Key("\x03", keyflag::kCtrl), '\x7f', "", "\x03", "Ctrl+C"},
      {Key("\x82"), '\x7f', "", "\xc3\xa9", "code page 437 as UTF-8"},
      {Extended(scan::kUp), '\x7f', "", "\x1b[A", "Up"},
      {Extended(scan::kUp), '\x7f', "\x1b[?1h", "\x1bOA", "Up in application cursor mode"},
      {Extended(scan::kLeft, keyflag::kCtrl), '\x7f', "", "\x1b[1;5D", "Ctrl+Left"},
      {Extended(scan::kDel), '\x7f', "", "\x1b[3~", "Delete"},
      {Extended(scan::kF1), '\x7f', "", "\x1bOP", "F1 goes to the terminal too"},
      {Extended(scan::kF12), '\x7f', "", "\x1b[24~", "F12"},
      {Extended(15), '\x7f', "", "\x1b[Z", "Shift+Tab"},
      {Extended(33, keyflag::kAlt), '\x7f', "",
       "\x1b"
       "f",
       "Alt+F"},
      {Extended(200), '\x7f', "", "", "an extended key without a meaning"},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesOf(c.key, c.erase, c.setup), c.bytes) << c.what;
}

TEST(InterpreterScreenCells, ColoursAttributesAndCharacters) {
  InterpreterScreen screen([](std::string_view) {});
  screen.Write(
      "\x1b[31mR\x1b[1;34mB\x1b[0m\x1b[42mG\x1b[0m\x1b[7mV\x1b[0m"
      "\x1b[38;5;203mX\x1b[38;2;0;170;0mY\x1b[0m\x1b[103mZ\x1b[0m"
      "\xc3\xa9\xe2\x94\x80\xe5\xad\x97!");
  struct Expect {
    int column;
    std::uint8_t code;
    int fg, bg;
    const char* what;
  };
  // Terminal colours count red as 1 and blue as 4, the adapter the other way round: 31 reads back
  // as 4, and bold 34 as 1 + 8 = 9. Index 203 is 16 + 5*36 + 1*6 + 1, that is FF5F5F, closest to
  // 12. Background 103 is bright yellow, 14, which without its bright bit is 6.
  const Expect cells[] = {
      {1, 'R', 4, 0, "red is attribute 4"},
      {2, 'B', 9, 0, "bold makes the colour bright"},
      {3, 'G', 7, 2, "a background colour"},
      {4, 'V', 0, 7, "reverse video"},
      {5, 'X', 12, 0, "a 256-colour index, nearest"},
      {6, 'Y', 2, 0, "an RGB colour, nearest"},
      {7, 'Z', 7, 6, "a bright background, as one of the eight"},
      {8, 0x82, 7, 0, "e acute"},
      {9, 0xC4, 7, 0, "a box-drawing line"},
      {10, 0xFE, 7, 0, "a character code page 437 lacks"},
      {11, ' ', 7, 0, "... wide: the second half is blank"},
      {12, '!', 7, 0, "then on"},
  };
  for (const Expect& e : cells) {
    const InterpreterScreen::Cell cell = screen.CellAt(1, e.column);
    EXPECT_EQ(cell.code, e.code) << e.what;
    EXPECT_EQ(cell.fg, e.fg) << e.what;
    EXPECT_EQ(cell.bg, e.bg) << e.what;
  }
}

TEST(InterpreterScreenCells, StartsFromTheTextOnScreenAndSetsTheCursor) {
  InterpreterScreen screen([](std::string_view) {});
  std::string lines = "Type EXIT to return" + std::string(61, ' ') + "\n";
  for (int row = 2; row <= 25; ++row) lines += std::string(80, ' ') + "\n";
  // The seed is 25 lines of 80 characters (19 of text and 61 blanks in the first) and the cursor
  // position, row 2, column 1. The two characters written next therefore leave the cursor in
  // column 3.
  screen.Seed(lines, 2, 1);
  screen.Write("$ ");
  EXPECT_EQ(screen.CellAt(1, 1).code, 'T');
  EXPECT_EQ(screen.CellAt(1, 19).code, 'n');
  EXPECT_EQ(screen.CellAt(2, 1).code, '$');
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 3);

  Framebuffer fb(testing::InstalledFonts());
  fb.SetMode(0);
  ASSERT_TRUE(screen.Changed());
  screen.Draw(fb);
  EXPECT_FALSE(screen.Changed());
  const std::string dump = fb.TextDump();
  EXPECT_EQ(testing::DumpLine(dump, 1).substr(0, 20), "Type EXIT to return ");
  EXPECT_EQ(testing::DumpLine(dump, 2).substr(0, 3), "$  ");
  std::vector<std::uint32_t> rgb;
  // Pixels are indexed as y * 640 + x with cells 8 wide and 14 high, so row 2 starts at y = 14 and
  // column 3 at x = 16. The cell holds a blank, so any lit pixel in it comes from the cursor.
  fb.RenderShown(rgb);
  // The adapter's underline in the blank cell's grey: scan lines 11 and 12 of row 2, column 3.
  EXPECT_EQ(rgb[(14 + 11) * 640 + 2 * 8 + 3], 0xAAAAAAu) << "the cursor's first line";
  EXPECT_EQ(rgb[(14 + 12) * 640 + 2 * 8 + 3], 0xAAAAAAu) << "its second line";
  EXPECT_EQ(rgb[(14 + 7) * 640 + 2 * 8 + 3], 0x000000u) << "not a block";
  EXPECT_EQ(rgb[(14 + 13) * 640 + 2 * 8 + 3], 0x000000u) << "the cell's bottom line is free";
  EXPECT_EQ(rgb[(14 + 11) * 640 + 3 * 8 + 3], 0x000000u) << "the cell after it is not drawn";

  screen.Write("\x1b[?25l");
  // The same pixel was grey after the first draw, so black here shows that the redraw also removes
  // the old underline.
  screen.Draw(fb);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb[(14 + 11) * 640 + 2 * 8 + 3], 0x000000u) << "a hidden cursor is not drawn";
}

}  // namespace
}  // namespace pentoro
