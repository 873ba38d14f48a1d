// Reading the visible text back from the shown page's pixels. A cell reads as a character only
// when it is exactly one glyph in one colour over another, so anything drawn over a text
// afterwards (a box, a circle) shows in the dump as it shows on screen.
#include <tuple>

#include "platform/devices/Framebuffer.h"

namespace pentoro {
namespace {

constexpr std::uint8_t kBlank = ' ';

// Where several glyphs fit a cell, the reading over attribute 0 wins, then a printable code
// (above 32) over a symbol, then the lowest code.
auto Preference(int background, std::uint8_t code) {
  return std::make_tuple(background != 0, code <= 32, code);
}

}  // namespace

std::uint8_t Framebuffer::ReadCell(const std::uint8_t* page, int row, int column, int* fg,
                                   int* bg) const {
  const int cell_height = CellHeight();
  const std::uint8_t* cell = page + row * cell_height * Width() + column * 8;
  const std::uint8_t first = cell[0];
  int second = -1;
  std::string bits(static_cast<std::size_t>(cell_height), '\0');
  std::string inverse(static_cast<std::size_t>(cell_height), '\0');
  for (int gy = 0; gy < cell_height; ++gy) {
    unsigned on = 0;
    for (int gx = 0; gx < 8; ++gx) {
      const std::uint8_t pixel = cell[gy * Width() + gx];
      if (pixel == first) continue;
      if (second < 0) second = pixel;
      if (pixel != second) return kBlank;
      on |= 0x80u >> gx;
    }
    bits[static_cast<std::size_t>(gy)] = static_cast<char>(on);
    inverse[static_cast<std::size_t>(gy)] = static_cast<char>(~on & 0xFFu);
  }
  if (second < 0) return kBlank;

  bool found = false;
  std::uint8_t best = kBlank;
  int best_fg = 0, best_bg = 0;
  auto best_rank = Preference(1, 255);
  // `bits` marks the pixels of colour `second` drawn over `first`; `inverse` the other way.
  auto consider = [&](const std::string& key, int background, int foreground) {
    const std::vector<std::uint8_t>* codes = fonts_.CodesDrawnAs(key);
    if (!codes) return;
    for (std::uint8_t code : *codes) {
      const auto rank = Preference(background, code);
      if (!found || rank < best_rank) {
        found = true;
        best = code;
        best_rank = rank;
        best_fg = foreground;
        best_bg = background;
      }
    }
  };
  consider(bits, first, second);
  consider(inverse, second, first);
  if (fg) *fg = best_fg;
  if (bg) *bg = best_bg;
  return best;
}

std::string Framebuffer::TextDump() const {
  std::string out;
  out.reserve(kRows * (kColumns * 3 + 1));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::uint8_t code = kBlank;
      if (IsGraphics()) {
        code = ReadCell(Page(shown_page_), row, column);
      } else {
        const TextCell& cell = text_[static_cast<std::size_t>(row * kColumns + column)];
        // Codes 0 and 255 draw nothing, and a character in its background colour is hidden:
        // both read as blanks, as in the graphics modes.
        if (cell.code != 0 && cell.code != 255 && cell.fg != cell.bg) code = cell.code;
      }
      out += Cp437ToUtf8(code, true);
    }
    out += '\n';
  }
  return out;
}

}  // namespace pentoro
