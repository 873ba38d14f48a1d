// The text grid: characters read back from the page, block elements for the rest.
#include "platform/terminal/TerminalGrid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/devices/Framebuffer.h"
#include "platform/devices/Utf8.h"

namespace pentoro {

namespace {

// ASCII look-alikes of code page 437: codes 0..31, then 128..255, sixteen to a line.
constexpr std::string_view kAsciiLow = " ooVDCSooOOMFdd*><|!PS-|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    ":%#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||\""
    "aBGpSsutFTOd8pen"
    "=+><()/~o..vn2# ";

// Quadrant blocks by the quadrants they fill in the foreground colour: bit 0 upper left,
// 1 upper right, 2 lower left, 3 lower right. A pattern and its complement are the same glyph
// with the colours swapped: three-quadrant patterns are drawn as the one-quadrant block of
// their complement (the blocks every font has).
struct Block {
  char32_t glyph;
  bool swap;  // the glyph shows the complement: colours swapped
};
constexpr std::array<Block, 16> kBlocks = {{
    {U' ', false},       // none
    {U'\u2598', false},  // upper left
    {U'\u259D', false},  // upper right
    {U'\u2580', false},  // upper half
    {U'\u2596', false},  // lower left
    {U'\u258C', false},  // left half
    {U'\u259E', false},  // upper right and lower left
    {U'\u2597', true},   // all but lower right: the lower right quadrant swapped
    {U'\u2597', false},  // lower right
    {U'\u259A', false},  // upper left and lower right
    {U'\u2590', false},  // right half
    {U'\u2596', true},   // all but lower left
    {U'\u2584', false},  // lower half
    {U'\u259D', true},   // all but upper right
    {U'\u2598', true},   // all but upper left
    {U' ', true},        // all: a blank in the foreground colour
}};

// The patterns of the classic block set (the Linux console's font has no quadrants): none,
// the upper, left, right and lower halves, and all.
constexpr std::array<unsigned, 6> kClassicPatterns = {0, 3, 5, 10, 12, 15};
bool IsClassic(unsigned pattern) {
  return std::find(kClassicPatterns.begin(), kClassicPatterns.end(), pattern) !=
         kClassicPatterns.end();
}

// How much more a pixel of a colour other than the cell's commonest counts: thin lines and
// pips (a quarter to a half of a quadrant) are kept rather than lost in the background.
constexpr long kMinorityWeight = 3;
// At most this many of a cell's commonest colours are tried for its two colours.
constexpr std::size_t kMaxColours = 6;

long Distance(std::uint32_t a, std::uint32_t b) {
  const long dr = static_cast<long>((a >> 16) & 0xFF) - static_cast<long>((b >> 16) & 0xFF);
  const long dg = static_cast<long>((a >> 8) & 0xFF) - static_cast<long>((b >> 8) & 0xFF);
  const long db = static_cast<long>(a & 0xFF) - static_cast<long>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// Nearest entry of the 256-colour palette's 6x6x6 cube (16..231) or grey ramp (232..255).
int Nearest256(std::uint32_t rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const auto level = [](int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
    return best;
  };
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  const int cr = level(r), cg = level(g), cb = level(b);
  const std::uint32_t cube =
      static_cast<std::uint32_t>(kLevels[cr] << 16 | kLevels[cg] << 8 | kLevels[cb]);
  int index = 16 + 36 * cr + 6 * cg + cb;
  long best = Distance(rgb, cube);
  for (int i = 0; i < 24; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(8 + 10 * i);
    const long d = Distance(rgb, v << 16 | v << 8 | v);
    if (d < best) best = d, index = 232 + i;
  }
  return index;
}

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The EGA's 16 colours, by their index.
constexpr std::uint32_t kEgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The ANSI index (red is bit 0, blue bit 2) of the EGA colour nearest `rgb` (blue is bit 0).
int NearestAnsi(std::uint32_t rgb) {
  int ega = 0;
  for (int i = 1; i < 16; ++i)
    if (Distance(rgb, kEgaColours[i]) < Distance(rgb, kEgaColours[ega])) ega = i;
  return (ega & 8) | (ega & 2) | (ega & 1) << 2 | (ega & 4) >> 2;
}

}  // namespace

void AppendGridColour(std::string& out, bool foreground, std::uint32_t rgb, ColourDepth colours) {
  const std::int32_t colour = colours == ColourDepth::kTrue  ? static_cast<std::int32_t>(rgb)
                              : colours == ColourDepth::k256 ? Nearest256(rgb)
                                                             : NearestAnsi(rgb);
  AppendColourCode(out, colours, foreground, colour);
}

char TerminalGrid::AsciiLookalike(std::uint8_t code) {
  if (code < 0x20) return kAsciiLow[code];
  if (code == 0x7F) return '^';
  if (code >= 0x80) return kAsciiHigh[code - 0x80];
  return static_cast<char>(code);
}

TerminalGrid::Cell TerminalGrid::FitBlocks(const std::uint32_t* pixels, int stride, int width,
                                           int height, bool utf8, bool quadrants) {
  // The cell's colours, commonest first, and how many pixels of each each quadrant holds.
  std::array<std::uint32_t, 16> colours{};
  std::array<int, 16> totals{};
  std::array<std::array<int, 4>, 16> in_quadrant{};
  std::size_t count = 0;
  int changes = 0;  // neighbours across that differ: a fine pattern has many
  const int half_w = width / 2, half_h = height / 2;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if (x > 0 && row[x] != row[x - 1]) ++changes;
      std::size_t i = 0;
      while (i < count && colours[i] != row[x]) ++i;
      if (i == count) {
        if (count == colours.size()) continue;  // more colours than a palette has: ignored
        colours[count++] = row[x];
      }
      ++totals[i];
      ++in_quadrant[i][static_cast<std::size_t>((y >= half_h) * 2 + (x >= half_w))];
    }
  }
  if (count <= 1) return Cell{U' ', colours[0], colours[0]};
  std::array<std::size_t, 16> order{};
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](std::size_t a, std::size_t b) { return totals[a] > totals[b]; });
  const std::size_t tried = std::min(count, kMaxColours);
  const std::size_t commonest = order[0];
  const auto weight = [&](std::size_t i) { return i == commonest ? 1L : kMinorityWeight; };

  // What showing colour `c` over quadrant `q` costs: the weighted distance of its pixels.
  std::array<std::array<long, 4>, 16> cost{};
  for (std::size_t a = 0; a < tried; ++a)
    for (std::size_t q = 0; q < 4; ++q)
      for (std::size_t i = 0; i < count; ++i)
        cost[order[a]][q] +=
            weight(i) * in_quadrant[i][q] * Distance(colours[i], colours[order[a]]);

  if (!utf8) {
    std::size_t best = commonest;
    long best_cost = -1;
    for (std::size_t a = 0; a < tried; ++a) {
      const std::size_t c = order[a];
      const long total = cost[c][0] + cost[c][1] + cost[c][2] + cost[c][3];
      if (best_cost < 0 || total < best_cost) best = c, best_cost = total;
    }
    return Cell{U' ', colours[best], colours[best]};
  }

  // Two colours interleaved pixel by pixel: a shade of the rarer over the commoner.
  const int pairs = height * (width - 1);
  if (pairs > 0 && changes * 2 >= pairs) {
    const std::uint32_t fg = colours[order[1]], bg = colours[commonest];
    const double share =
        static_cast<double>(totals[order[1]]) / (totals[order[1]] + totals[commonest]);
    const char32_t shade = share < 0.375 ? U'\u2591' : share < 0.625 ? U'\u2592' : U'\u2593';
    return Cell{shade, fg, bg};
  }

  // Blocks: for each pair of colours, each quadrant takes the cheaper of the two.
  Cell best{U' ', colours[commonest], colours[commonest]};
  long best_cost = -1;
  for (std::size_t a = 0; a < tried; ++a) {
    for (std::size_t b = a + 1; b < tried; ++b) {
      const std::size_t fg = order[b], bg = order[a];
      long total = 0;
      unsigned pattern = 0;
      for (std::size_t q = 0; q < 4; ++q) {
        if (cost[fg][q] < cost[bg][q]) {
          pattern |= 1u << q;
          total += cost[fg][q];
        } else {
          total += cost[bg][q];
        }
      }
      if (!quadrants && !IsClassic(pattern)) {
        // The best of the halves, or a cell of one colour.
        total = -1;
        for (unsigned p : kClassicPatterns) {
          long t = 0;
          for (std::size_t q = 0; q < 4; ++q) t += (p >> q & 1u) ? cost[fg][q] : cost[bg][q];
          if (total < 0 || t < total) total = t, pattern = p;
        }
      }
      if (best_cost >= 0 && total >= best_cost) continue;
      best_cost = total;
      const Block& block = kBlocks[pattern];
      const std::uint32_t shown_fg = block.swap ? colours[bg] : colours[fg];
      const std::uint32_t shown_bg = block.swap ? colours[fg] : colours[bg];
      best = Cell{block.glyph, shown_fg, shown_bg};
      if (block.glyph == U' ') best.fg = best.bg;
    }
  }
  return best;
}

TerminalGrid::TerminalGrid(ColourDepth colours, bool utf8, bool quadrants)
    : colours_(colours), utf8_(utf8), quadrants_(quadrants), layout_(TerminalSize{}) {}

void TerminalGrid::SetLayout(const TerminalLayout& layout) {
  layout_ = layout;
  valid_ = false;
}

void TerminalGrid::Update(const Framebuffer& fb, std::string& out) {
  fb.RenderShown(rgb_);
  Fit(rgb_, fb.Width(), fb.Height(), &fb);
  Write(out);
}

void TerminalGrid::Update(const std::vector<std::uint32_t>& rgb, int width, int height,
                          std::string& out) {
  rgb_ = rgb;
  Fit(rgb_, width, height, nullptr);
  Write(out);
}

void TerminalGrid::Fit(const std::vector<std::uint32_t>& rgb, int width, int height,
                       const Framebuffer* fb) {
  const int cell_w = std::max(1, width / kColumns), cell_h = std::max(1, height / kRows);
  const bool refit_all = fitted_rgb_.size() != rgb.size() || fitted_height_ != height;
  cells_.resize(static_cast<std::size_t>(kColumns * kRows));
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const std::size_t first =
          static_cast<std::size_t>(row * cell_h) * static_cast<std::size_t>(width) +
          static_cast<std::size_t>(column * cell_w);
      if (first >= rgb.size()) continue;
      if (!refit_all) {
        bool same = true;
        for (int y = 0; y < cell_h && same; ++y) {
          const std::size_t at = first + static_cast<std::size_t>(y * width);
          same = std::memcmp(&rgb[at], &fitted_rgb_[at],
                             static_cast<std::size_t>(cell_w) * sizeof(std::uint32_t)) == 0;
        }
        if (same) continue;
      }
      Cell& cell = cells_[static_cast<std::size_t>(row * kColumns + column)];
      std::uint8_t code = 0;
      if (fb && fb->ReadShownCell(row, column, code, cell.fg, cell.bg)) {
        cell.glyph =
            utf8_ ? Cp437ToUnicode(code, true) : static_cast<char32_t>(AsciiLookalike(code));
      } else {
        cell = FitBlocks(&rgb[first], width, cell_w, cell_h, utf8_, quadrants_);
      }
    }
  }
  fitted_rgb_ = rgb;
  fitted_height_ = height;
}

namespace {

int Luma(std::uint32_t rgb) {
  return static_cast<int>(((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 +
                          (rgb & 0xFF) * 114) /
         1000;
}

// Without colours a cell is the terminal's own pair or its reverse: a glyph shows its lighter
// colour lit (reversed where that is the background); a blank is lit where its colour is
// light (the light grey and the bright colours).
bool Reversed(const TerminalGrid::Cell& cell) {
  if (cell.glyph == U' ') return Luma(cell.bg) >= 0x80;
  return Luma(cell.bg) > Luma(cell.fg);
}

}  // namespace

void TerminalGrid::Write(std::string& out) {
  if (colours_ == ColourDepth::kNone) return WriteMonochrome(out);
  const int shown_rows = std::min(layout_.Height(), kRows);
  const int shown_columns = std::min(layout_.Width(), kColumns);
  if (!valid_) sent_.assign(cells_.size(), Cell{U'\0', 0, 0});
  int at_column = -1, at_row = -1;
  bool pen_set = false, fg_set = false;
  std::uint32_t pen_fg = 0, pen_bg = 0;
  for (int row = 0; row < shown_rows; ++row) {
    for (int column = 0; column < shown_columns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * kColumns + column);
      const Cell& cell = cells_[i];
      const bool blank = cell.glyph == U' ';
      Cell& sent = sent_[i];
      if (sent.glyph == cell.glyph && sent.bg == cell.bg && (blank || sent.fg == cell.fg)) continue;
      sent = cell;
      const int x = layout_.Left() + column, y = layout_.Top() + row;
      if (at_row != y || at_column != x) MoveTo(out, x, y);
      // A blank shows no foreground: the one in force is kept.
      const bool fg_differs = !blank && (!fg_set || cell.fg != pen_fg);
      const bool bg_differs = !pen_set || cell.bg != pen_bg;
      if (fg_differs || bg_differs) {
        out += "\x1b[";
        if (fg_differs) AppendGridColour(out, true, cell.fg, colours_);
        if (bg_differs) {
          if (fg_differs) out += ';';
          AppendGridColour(out, false, cell.bg, colours_);
        }
        out += 'm';
        if (fg_differs) pen_fg = cell.fg, fg_set = true;
        pen_bg = cell.bg;
        pen_set = true;
      }
      AppendUtf8(out, cell.glyph);
      at_row = y, at_column = x + 1;
    }
  }
  if (pen_set) out += "\x1b[0m";
  valid_ = true;
}

}  // namespace pentoro

namespace pentoro {

void TerminalGrid::WriteMonochrome(std::string& out) {
  const int shown_rows = std::min(layout_.Height(), kRows);
  const int shown_columns = std::min(layout_.Width(), kColumns);
  if (!valid_) sent_.assign(cells_.size(), Cell{U'\0', 0, 0});
  int at_column = -1, at_row = -1;
  int pen = -1;  // 0 normal, 1 reversed, -1 not known
  for (int row = 0; row < shown_rows; ++row) {
    for (int column = 0; column < shown_columns; ++column) {
      const std::size_t i = static_cast<std::size_t>(row * kColumns + column);
      const Cell& cell = cells_[i];
      Cell& sent = sent_[i];
      const bool reversed = Reversed(cell);
      if (sent.glyph == cell.glyph && Reversed(sent) == reversed) continue;
      sent = cell;
      const int x = layout_.Left() + column, y = layout_.Top() + row;
      if (at_row != y || at_column != x) MoveTo(out, x, y);
      if (pen != static_cast<int>(reversed)) {
        out += reversed ? "\x1b[0;7m" : "\x1b[0m";
        pen = reversed;
      }
      AppendUtf8(out, cell.glyph);
      at_row = y, at_column = x + 1;
    }
  }
  if (pen > 0) out += "\x1b[0m";
  valid_ = true;
}

}  // namespace pentoro
