// The emulated screen as the terminal's own text: one terminal cell for each cell of the
// adapter's 80x25 text grid (8x14 pixels in the 16-colour mode, 8x8 in the two-colour mode).
// A cell that reads as a character (as the text dump reads it) is that character in its two
// colours; any other cell is drawn with the block elements every font has (half and quadrant
// blocks, shades; the halves and shades alone for the Linux console's font), the glyph and the two
// colours chosen to fit its pixels best. Where the locale is not UTF-8, only ASCII is written:
// look-alikes for the characters, blanks for blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/TerminalColours.h"
#include "platform/terminal/TerminalLayout.h"

namespace pentoro {

class Framebuffer;

class TerminalGrid {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  struct Cell {
    char32_t glyph = U' ';
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    bool operator==(const Cell&) const = default;
  };

  // `quadrants`: the font has the quadrant blocks; else only the classic block set (full and
  // half blocks, shades), as on the Linux console.
  TerminalGrid(ColourDepth colours, bool utf8, bool quadrants = true);

  // A new placement (TerminalLayout::TextGrid): everything is written again.
  void SetLayout(const TerminalLayout& layout);
  void Invalidate() { valid_ = false; }
  // Appends to `out` what makes the terminal show the shown page of `fb`: changed cells only.
  void Update(const Framebuffer& fb, std::string& out);
  // The same for a page of 0xRRGGBB pixels, 640 wide and 350 or 200 high: blocks only, since
  // there is no text to read from bare pixels.
  void Update(const std::vector<std::uint32_t>& rgb, int width, int height, std::string& out);

  // The block glyph and colours that fit a cell of `width` x `height` pixels best (`pixels`
  // its first, rows `stride` apart); a blank in one colour when `utf8` is false; halves and
  // shades alone unless `quadrants`.
  static Cell FitBlocks(const std::uint32_t* pixels, int stride, int width, int height, bool utf8,
                        bool quadrants = true);
  // A code page 437 character as ASCII: itself, or the ASCII character that looks most like it.
  static char AsciiLookalike(std::uint8_t code);

 private:
  void Fit(const std::vector<std::uint32_t>& rgb, int width, int height, const Framebuffer* fb);
  void Write(std::string& out);
  // The same without colours: each cell in normal or reverse video.
  void WriteMonochrome(std::string& out);

  ColourDepth colours_;
  bool utf8_;
  bool quadrants_;
  TerminalLayout layout_;
  bool valid_ = false;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint32_t> fitted_rgb_;  // the pixels `cells_` were fitted to
  int fitted_height_ = 0;
  std::vector<Cell> cells_;  // what the screen should show
  std::vector<Cell> sent_;   // what the terminal shows
};

// Appends the SGR parameters of one colour, foreground or background (no ESC [ or m): true
// colour; in 256 colours the nearest of the palette's cube and grey ramp; in 16 colours the
// ANSI colour of the nearest EGA colour (the EGA's 16 are the ANSI ones, in another order).
void AppendGridColour(std::string& out, bool foreground, std::uint32_t rgb, ColourDepth colours);

}  // namespace pentoro
