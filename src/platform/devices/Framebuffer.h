// The emulated display adapter. It stores colour attributes, never RGB: RGB is made only when
// the shown page is rendered (window, PNG). Modes:
//   9  640x350, 16 colours (EGA palette), two pages, 8x14 text cells
//   2  640x200, two colours (0 black, 1 white), one page, 8x8 text cells; text is 1 on 0
//   0  80x25 text cells (character + attribute), shown as 640x350 with the 8x14 font
// Coordinates of the drawing calls arrive as floats (the game scales y in double and passes a
// single) and are rounded to the nearest pixel, halves to even.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/Fonts.h"

namespace pentoro {

class Framebuffer {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // A saved rectangle: attributes of the graphics page (or cells in text mode are not saved).
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row-major attributes
  };

  explicit Framebuffer(const Fonts& fonts);

  // Selects a mode with a drawing page and a shown page. A mode other than the current one
  // clears all pages, homes the cursor and resets the palette and colours; the same mode only
  // selects pages. Pages beyond the mode's count are taken as 0.
  void SetMode(int mode, int draw_page = 0, int shown_page = 0);
  int Mode() const { return mode_; }
  int DrawPage() const { return draw_page_; }
  int ShownPage() const { return shown_page_; }
  int Width() const { return 640; }
  int Height() const;  // 350 in modes 9 and 0, 200 in mode 2
  int CellHeight() const;

  // Colour setting. Mode 9: fg is the text colour; bg is the 64-colour EGA value shown for
  // attribute 0 (bits 5..0 = r g b R G B). Mode 0: fg 0..15 and bg 0..7 of the text printed
  // after it. Mode 2: ignored (text is always 1 on 0).
  void SetColor(int fg, int bg);
  void SetForeground(int fg);
  int Foreground() const { return fg_; }

  // Clears the drawing page to attribute 0 (text mode: blanks in the current colours) and
  // homes the cursor.
  void Clear();

  // Filled rectangle, corners in either order, inclusive, clipped to the page.
  void FillBox(float x1, float y1, float x2, float y2, int color);
  // Circle outline with horizontal radius r and vertical radius r x aspect, aspect =
  // (4/3) x height / width of the mode. The outline is 4-connected so a fill cannot leak.
  void Circle(float cx, float cy, float r, int color);
  // 4-connected flood fill from (x, y) over every pixel that is not `border`.
  void Paint(float x, float y, int paint, int border);
  int PixelAt(int x, int y) const;  // attribute on the drawing page; 0 outside

  // Text at the cursor (1-based row and column). Each character paints its whole cell.
  void Locate(int row, int column);
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  // Prints code page 437 bytes; end_line moves to column 1 of the next row. Text that runs
  // past column 80 continues on the next row; a line end on row 25, or running off it, scrolls
  // the page up one text row.
  void Print(std::string_view text, bool end_line);

  // Text mode only: writes one cell directly (the shell's terminal screen).
  void SetTextCell(int row, int column, std::uint8_t code, int fg, int bg);

  // The text mode's hardware cursor (1-based cell), off after every mode change. It is drawn
  // as the EGA draws its default cursor in a 14-line cell: cursor start 11, cursor end 13,
  // and since the EGA stops before the end line, scan lines 11 and 12 (counted from 0 at the
  // top), in the cell's foreground colour. It is not part of the cells: the text dump never
  // shows it.
  static constexpr int kCursorFirstLine = 11;
  static constexpr int kCursorLastLine = 12;
  void SetTextCursor(int row, int column, bool visible);
  // Which half of its blink the cursor is in (TextCursorBlinkShown); shown until told.
  void SetTextCursorBlink(bool shown);
  // The cursor is on the shown picture now: text mode, visible, in the shown half.
  bool TextCursorDrawn() const;

  Image GetImage(float x1, float y1, float x2, float y2) const;
  void PutImage(float x, float y, const Image& image);

  // Counts every change of what the shown page looks like (drawing on it, mode, page or
  // palette changes). The window presents when it moves.
  std::uint64_t ShownVersion() const { return shown_version_; }
  // Counts every drawing call on any page.
  std::uint64_t DrawVersion() const { return draw_version_; }

  // The shown page as 0xRRGGBB values, Width() x Height().
  void RenderShown(std::vector<std::uint32_t>& rgb) const;
  // 25 lines of 80 characters, UTF-8, each ended by a newline, read back from the pixels.
  std::string TextDump() const;
  // Cell (row, column), 0-based, of the shown page as the text dump reads it: true, with the
  // code and the colours (0xRRGGBB) of its glyph and of the rest, when it is one glyph in one
  // colour over another; false for a blank or any other drawing.
  bool ReadShownCell(int row, int column, std::uint8_t& code, std::uint32_t& fg,
                     std::uint32_t& bg) const;
  // PNG of the shown page at the mode's resolution; false (and `error`) on failure.
  bool WritePng(const std::string& path, std::string& error) const;

  static std::uint32_t EgaRgb(int ega64);  // 64-colour EGA value to 0xRRGGBB

 private:
  struct TextCell {
    std::uint8_t code = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
  };

  void Touch(int page);
  void NewLine();
  void ScrollUp();
  void PutChar(std::uint8_t code);
  void PaintCell(int row, int column, std::uint8_t code);
  bool IsGraphics() const { return mode_ != 0; }
  int ColorMask() const { return mode_ == 2 ? 1 : 15; }
  std::uint8_t* Page(int page);
  const std::uint8_t* Page(int page) const;
  const std::uint8_t* Glyph(std::uint8_t code) const;
  // The code a graphics cell reads as (a blank when none); `fg` and `bg`, when given, get the
  // attributes of the glyph's pixels and of the others.
  std::uint8_t ReadCell(const std::uint8_t* page, int row, int column, int* fg = nullptr,
                        int* bg = nullptr) const;
  std::uint32_t ShownRgb(int attribute) const;  // graphics modes: an attribute as shown

  const Fonts& fonts_;
  int mode_ = 0;
  int draw_page_ = 0;
  int shown_page_ = 0;
  int fg_ = 7;
  int bg_ = 0;
  int background_ega_ = 0;  // EGA value shown for attribute 0 in mode 9
  int row_ = 1;
  int column_ = 1;
  // The last column has been written: the next character starts a new row first, so a text
  // that exactly fills row 25 does not scroll until something follows it.
  bool wrap_pending_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = false;
  bool cursor_blink_shown_ = true;
  std::vector<std::uint8_t> pages_[2];  // graphics pages, 640 x Height()
  std::vector<TextCell> text_;          // mode 0 cells
  // The flood fill's record of the pixels it has reached, a bit each (ten words a row), kept
  // from fill to fill and emptied after each over the rows that fill reached.
  std::vector<std::uint64_t> fill_seen_;
  std::vector<int> fill_todo_;
  std::uint64_t shown_version_ = 0;
  std::uint64_t draw_version_ = 0;
};

// The EGA blinks its text cursor at 1/16 of its 60 Hz field rate: 8 fields shown, 8 hidden,
// 3.75 times a second. Whether the cursor is in its shown half `seconds` into a run, and when
// that half next changes; every live front end takes the phase from here.
constexpr double kCursorBlinkPeriodSeconds = 16.0 / 60.0;
bool TextCursorBlinkShown(double seconds);
double NextTextCursorBlinkChange(double seconds);

// Converts a code page 437 byte to UTF-8; `symbols` maps codes 0..31 and 127 to their
// graphic symbols (text dumps) instead of the control characters (state dumps).
std::string Cp437ToUtf8(std::uint8_t code, bool symbols);
std::string Cp437ToUtf8(std::string_view text, bool symbols);
// The Unicode code point of a code page 437 byte, `symbols` as above.
char32_t Cp437ToUnicode(std::uint8_t code, bool symbols);
// Maps a Unicode code point to code page 437; unknown points give 0xFE (a small square).
std::uint8_t UnicodeToCp437(char32_t cp);

}  // namespace pentoro
