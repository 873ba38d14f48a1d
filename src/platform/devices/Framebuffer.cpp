// The emulated adapter: modes, pages, colours and the drawing calls.
#include "platform/devices/Framebuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace pentoro {
namespace {

constexpr int kWidth = 640;

// An offset into a page, an image or the cell array, already known to lie inside it.
constexpr std::size_t At(int offset) { return static_cast<std::size_t>(offset); }

// The 16-colour palette the adapter starts with, as 0xRRGGBB.
constexpr std::uint32_t kEgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Rounds a coordinate to the nearest pixel, halves to even (the default rounding mode).
// Values far off the page are pinned so that clipping still works and nothing overflows.
int ToPixel(float value) {
  double d = std::nearbyint(static_cast<double>(value));
  if (!(d >= -1e6)) d = -1e6;  // also catches NaN
  if (d > 1e6) d = 1e6;
  return static_cast<int>(d);
}

struct Rect {
  int x1, y1, x2, y2;  // inclusive; empty when x1 > x2 or y1 > y2
};

Rect Normalised(float x1, float y1, float x2, float y2) {
  int ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Each glyph row byte spread over eight pixels: 0xFF where its bit is set, leftmost bit
// first in memory (so the table depends on the byte order).
struct RowMasks {
  std::uint64_t masks[256];
  constexpr RowMasks() : masks() {
    for (int bits = 0; bits < 256; ++bits) {
      std::uint64_t mask = 0;
      for (int gx = 0; gx < 8; ++gx) {
        if (!(bits & (0x80 >> gx))) continue;
        const int byte = std::endian::native == std::endian::little ? gx : 7 - gx;
        mask |= std::uint64_t{0xFF} << (8 * byte);
      }
      masks[bits] = mask;
    }
  }
};
constexpr RowMasks kRowMasks;

Rect Clipped(Rect r, int height) {
  return {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, kWidth - 1),
          std::min(r.y2, height - 1)};
}

}  // namespace

Framebuffer::Framebuffer(const Fonts& fonts) : fonts_(fonts) {
  text_.assign(kColumns * kRows, TextCell{});
}

int Framebuffer::Height() const { return mode_ == 2 ? 200 : 350; }
int Framebuffer::CellHeight() const { return mode_ == 2 ? 8 : 14; }

std::uint8_t* Framebuffer::Page(int page) { return pages_[page].get(); }
const std::uint8_t* Framebuffer::Page(int page) const { return pages_[page].get(); }

const std::uint8_t* Framebuffer::Glyph(std::uint8_t code) const {
  return mode_ == 2 ? fonts_.Glyph8x8(code) : fonts_.Glyph8x14(code);
}

void Framebuffer::Touch(int page) {
  page_blank_[page] = false;
  ++draw_version_;
  if (page == shown_page_) ++shown_version_;
}

void Framebuffer::SetMode(int mode, int draw_page, int shown_page) {
  if (mode != 0 && mode != 2 && mode != 9) return;
  const int page_count = mode == 9 ? 2 : 1;
  if (mode != mode_) {
    mode_ = mode;
    page_size_ = mode_ == 0 ? 0 : At(kWidth * Height());
    for (int page = 0; page < 2; ++page) {
      pages_[page].reset();
      if (page < page_count && mode_ != 0) pages_[page] = NewPage(page_size_);
      page_blank_[page] = true;
    }
    text_.assign(kColumns * kRows, TextCell{});
    fg_ = mode_ == 9 ? 15 : mode_ == 2 ? 1 : 7;
    bg_ = 0;
    background_ega_ = 0;
    row_ = column_ = 1;
    wrap_pending_ = false;
    cursor_visible_ = false;
    ++draw_version_;
  }
  draw_page_ = draw_page >= 0 && draw_page < page_count ? draw_page : 0;
  shown_page_ = shown_page >= 0 && shown_page < page_count ? shown_page : 0;
  ++shown_version_;
}

void Framebuffer::SetColor(int fg, int bg) {
  if (mode_ == 9) {
    fg_ = fg & 15;
    if ((bg & 63) != background_ega_) {
      background_ega_ = bg & 63;
      ++shown_version_;
    }
  } else if (mode_ == 0) {
    fg_ = fg & 15;
    bg_ = bg & 7;
  }
}

void Framebuffer::SetForeground(int fg) {
  if (mode_ != 2) fg_ = fg & 15;
}

void Framebuffer::Clear() {
  if (IsGraphics()) {
    if (!page_blank_[draw_page_]) std::memset(Page(draw_page_), 0, page_size_);
  } else {
    text_.assign(kColumns * kRows,
                 TextCell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  }
  row_ = column_ = 1;
  wrap_pending_ = false;
  Touch(draw_page_);
  if (IsGraphics()) page_blank_[draw_page_] = true;
}

void Framebuffer::FillBox(float x1, float y1, float x2, float y2, int color) {
  if (!IsGraphics()) return;
  const Rect r = Clipped(Normalised(x1, y1, x2, y2), Height());
  const auto attr = static_cast<std::uint8_t>(color & ColorMask());
  std::uint8_t* page = Page(draw_page_);
  for (int y = r.y1; y <= r.y2; ++y) {
    if (r.x1 <= r.x2) std::memset(page + y * kWidth + r.x1, attr, At(r.x2 - r.x1 + 1));
  }
  Touch(draw_page_);
}

void Framebuffer::Circle(float cx, float cy, float r, int color) {
  if (!IsGraphics()) return;
  const int x0 = ToPixel(cx), y0 = ToPixel(cy);
  double radius = std::fabs(static_cast<double>(r));
  radius = std::isnan(radius) ? 0.0 : std::min(radius, 1e5);
  // The vertical radius makes the circle round on a 4:3 monitor: aspect (4/3) x height/width.
  const double aspect = 4.0 * Height() / (3.0 * kWidth);
  // A pixel belongs to the disc when its centre lies inside the ellipse grown by half a pixel,
  // which puts the extreme pixels at the rounded radii. The outline is every disc pixel with
  // one of its eight neighbours outside: that ring is 4-connected, so no fill can slip
  // through a diagonal gap.
  const double rx = radius + 0.5, ry = radius * aspect + 0.5;
  auto inside = [&](int dx, int dy) {
    const double u = dx / rx, v = dy / ry;
    return u * u + v * v <= 1.0;
  };
  const int reach_x = static_cast<int>(std::ceil(rx)), reach_y = static_cast<int>(std::ceil(ry));
  // Row dy of the disc is the pixels with |dx| up to its half width (-1: none), an interval
  // since the test grows with |dx|. It starts from the ellipse's own width and is settled
  // with the test itself, so that it agrees with it pixel for pixel.
  auto half_width = [&](int dy) {
    if (!inside(0, dy)) return -1;
    const double v = dy / ry;
    int w = std::clamp(static_cast<int>(rx * std::sqrt(std::max(0.0, 1.0 - v * v))), 0, reach_x);
    while (w < reach_x && inside(w + 1, dy)) ++w;
    while (w > 0 && !inside(w, dy)) --w;
    return w;
  };
  // The game draws the same few circles over and over: the half widths of the last radius
  // and aspect are kept, for circles small enough to keep them.
  constexpr int kKeptReach = 512;
  const bool keep = reach_y <= kKeptReach;
  if (keep && (radius != circle_radius_ || aspect != circle_aspect_)) {
    circle_radius_ = radius;
    circle_aspect_ = aspect;
    circle_half_widths_.resize(At(2 * reach_y + 3));
    for (int dy = -reach_y - 1; dy <= reach_y + 1; ++dy)
      circle_half_widths_[At(dy + reach_y + 1)] = half_width(dy);
  }
  auto row_half_width = [&](int dy) {
    return keep ? circle_half_widths_[At(dy + reach_y + 1)] : half_width(dy);
  };
  const int height = Height();
  const auto attr = static_cast<std::uint8_t>(color & ColorMask());
  std::uint8_t* page = Page(draw_page_);
  auto fill_span = [&](int y, int from_dx, int to_dx) {
    const int x1 = std::max(x0 + from_dx, 0), x2 = std::min(x0 + to_dx, kWidth - 1);
    if (x1 <= x2) std::memset(page + y * kWidth + x1, attr, At(x2 - x1 + 1));
  };
  const int first = std::max(y0 - reach_y, 0), last = std::min(y0 + reach_y, height - 1);
  int above = first <= last ? row_half_width(first - 1 - y0) : -1;
  int here = first <= last ? row_half_width(first - y0) : -1;
  for (int y = first; y <= last; ++y) {
    const int below = row_half_width(y + 1 - y0);
    // A disc pixel is on the outline when one of its eight neighbours is outside: when |dx| + 1
    // passes the narrowest half width of its own row and the two beside it.
    if (here >= 0) {
      const int narrowest = std::min({above, here, below});
      if (narrowest <= 0) {
        fill_span(y, -here, here);
      } else {
        fill_span(y, -here, -narrowest);
        fill_span(y, narrowest, here);
      }
    }
    above = here;
    here = below;
  }
  Touch(draw_page_);
}

void Framebuffer::Paint(float x, float y, int paint, int border) {
  if (!IsGraphics()) return;
  const int sx = ToPixel(x), sy = ToPixel(y), height = Height();
  if (sx < 0 || sx >= kWidth || sy < 0 || sy >= height) return;
  const auto fill = static_cast<std::uint8_t>(paint & ColorMask());
  const auto stop = static_cast<std::uint8_t>(border & ColorMask());
  std::uint8_t* page = Page(draw_page_);
  if (page[sy * kWidth + sx] == stop) return;
  // Pixels already in the paint colour are still crossed, so a record of reached pixels
  // rather than the colour itself ends the walk. The fill goes a run at a time: a run is
  // every pixel of a row between two border pixels, and it is marked and painted whole, so
  // an unmarked pixel always lies in a run not painted yet. Each run seeds the runs it
  // touches in the rows above and below it.
  constexpr int kWordsPerRow = kWidth / 64;
  if (fill_seen_.size() < At(kWordsPerRow * 350)) fill_seen_.assign(At(kWordsPerRow * 350), 0);
  std::uint64_t* seen = fill_seen_.data();
  auto reached = [seen](int n) { return (seen[At(n >> 6)] >> (n & 63)) & 1; };
  // Marks pixels `from` to `to` (inclusive) of one row: a row is whole words.
  auto reach = [seen](int from, int to) {
    for (int word = from >> 6; word <= to >> 6; ++word) {
      const int low = std::max(from - word * 64, 0), high = std::min(to - word * 64, 63);
      const std::uint64_t ones =
          high - low == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (high - low + 1)) - 1);
      seen[At(word)] |= ones << low;
    }
  };
  int top = sy, bottom = sy;
  std::vector<int>& todo = fill_todo_;
  todo.assign(1, sy * kWidth + sx);
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    if (reached(at)) continue;  // seeded twice before its run was painted
    const int py = at / kWidth, row = py * kWidth;
    int left = at - row, right = left;
    while (left > 0 && page[row + left - 1] != stop) --left;
    while (right < kWidth - 1 && page[row + right + 1] != stop) ++right;
    std::memset(page + row + left, fill, At(right - left + 1));
    reach(row + left, row + right);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
    for (const int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= height) continue;
      const int next_row = ny * kWidth;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const int n = next_row + px;
        const bool open = page[n] != stop && !reached(n);
        if (open && !in_run) todo.push_back(n);
        in_run = open;
      }
    }
  }
  // Only the rows this fill reached hold marks.
  std::fill(seen + top * kWordsPerRow, seen + (bottom + 1) * kWordsPerRow, std::uint64_t{0});
  Touch(draw_page_);
}

int Framebuffer::PixelAt(int x, int y) const {
  if (!IsGraphics() || x < 0 || x >= kWidth || y < 0 || y >= Height()) return 0;
  return Page(draw_page_)[y * kWidth + x];
}

void Framebuffer::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  wrap_pending_ = false;
}

void Framebuffer::Print(std::string_view text, bool end_line) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  if (end_line) NewLine();
  Touch(IsGraphics() ? draw_page_ : 0);
}

void Framebuffer::PutChar(std::uint8_t code) {
  if (wrap_pending_) NewLine();
  PaintCell(row_, column_, code);
  if (column_ == kColumns) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void Framebuffer::PaintCell(int row, int column, std::uint8_t code) {
  if (!IsGraphics()) {
    text_[At((row - 1) * kColumns + (column - 1))] =
        TextCell{code, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    return;
  }
  const int cell_height = CellHeight();
  const std::uint8_t* glyph = Glyph(code);
  // The foreground in every byte of a row of eight pixels; each glyph row keeps it where its
  // bits are set, 0 elsewhere.
  const std::uint64_t fg =
      std::uint64_t{0x0101010101010101} * static_cast<unsigned>(fg_ & ColorMask());
  std::uint8_t* out = Page(draw_page_) + (row - 1) * cell_height * kWidth + (column - 1) * 8;
  for (int gy = 0; gy < cell_height; ++gy, out += kWidth) {
    const std::uint64_t pixels = kRowMasks.masks[glyph[gy]] & fg;
    std::memcpy(out, &pixels, sizeof pixels);
  }
}

void Framebuffer::NewLine() {
  column_ = 1;
  wrap_pending_ = false;
  if (row_ == kRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void Framebuffer::ScrollUp() {
  if (IsGraphics()) {
    std::uint8_t* page = Page(draw_page_);
    const std::size_t band = At(kWidth * CellHeight());
    std::memmove(page, page + band, page_size_ - band);
    std::memset(page + page_size_ - band, 0, band);
  } else {
    std::move(text_.begin() + kColumns, text_.end(), text_.begin());
    std::fill(text_.end() - kColumns, text_.end(),
              TextCell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)});
  }
}

void Framebuffer::SetTextCell(int row, int column, std::uint8_t code, int fg, int bg) {
  if (IsGraphics() || row < 1 || row > kRows || column < 1 || column > kColumns) return;
  text_[At((row - 1) * kColumns + (column - 1))] =
      TextCell{code, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 7)};
  Touch(0);
}

void Framebuffer::SetTextCursor(int row, int column, bool visible) {
  if (IsGraphics()) return;
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  if (row == cursor_row_ && column == cursor_column_ && visible == cursor_visible_) return;
  const bool was_drawn = TextCursorDrawn();
  cursor_row_ = row;
  cursor_column_ = column;
  cursor_visible_ = visible;
  if (was_drawn || TextCursorDrawn()) ++shown_version_;
}

void Framebuffer::SetTextCursorBlink(bool shown) {
  if (shown == cursor_blink_shown_) return;
  const bool was_drawn = TextCursorDrawn();
  cursor_blink_shown_ = shown;
  if (was_drawn != TextCursorDrawn()) ++shown_version_;
}

bool Framebuffer::TextCursorDrawn() const {
  return mode_ == 0 && cursor_visible_ && cursor_blink_shown_;
}

bool TextCursorBlinkShown(double seconds) {
  const double phase = std::fmod(std::max(0.0, seconds), kCursorBlinkPeriodSeconds);
  return phase < kCursorBlinkPeriodSeconds / 2;
}

double NextTextCursorBlinkChange(double seconds) {
  const double half = kCursorBlinkPeriodSeconds / 2;
  return (std::floor(std::max(0.0, seconds) / half) + 1) * half;
}

Framebuffer::Image Framebuffer::GetImage(float x1, float y1, float x2, float y2) const {
  Image image;
  if (!IsGraphics()) return image;
  const Rect r = Clipped(Normalised(x1, y1, x2, y2), Height());
  if (r.x1 > r.x2 || r.y1 > r.y2) return image;
  image.width = r.x2 - r.x1 + 1;
  image.height = r.y2 - r.y1 + 1;
  image.pixels.resize(At(image.width * image.height));
  const std::uint8_t* page = Page(draw_page_);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&image.pixels[At(y * image.width)], page + (r.y1 + y) * kWidth + r.x1,
                At(image.width));
  }
  return image;
}

void Framebuffer::PutImage(float x, float y, const Image& image) {
  if (!IsGraphics() || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != At(image.width * image.height)) {
    return;
  }
  const int left = ToPixel(x), top = ToPixel(y), height = Height();
  std::uint8_t* page = Page(draw_page_);
  for (int iy = 0; iy < image.height; ++iy) {
    const int py = top + iy;
    if (py < 0 || py >= height) continue;
    for (int ix = 0; ix < image.width; ++ix) {
      const int px = left + ix;
      if (px < 0 || px >= kWidth) continue;
      page[py * kWidth + px] =
          static_cast<std::uint8_t>(image.pixels[At(iy * image.width + ix)] & ColorMask());
    }
  }
  Touch(draw_page_);
}

std::uint32_t Framebuffer::EgaRgb(int ega64) {
  // Bits 2..0 are the full-intensity red, green and blue (AA), bits 5..3 the low-intensity
  // ones (55).
  auto level = [ega64](int high_bit, int low_bit) -> std::uint32_t {
    return ((ega64 >> high_bit) & 1 ? 0xAAu : 0u) + ((ega64 >> low_bit) & 1 ? 0x55u : 0u);
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

std::uint32_t Framebuffer::ShownRgb(int attribute) const {
  if (mode_ == 2) return attribute ? 0xFFFFFFu : kEgaPalette[0];
  if (attribute == 0) return EgaRgb(background_ega_);
  return kEgaPalette[attribute & 15];
}

bool Framebuffer::ReadShownCell(int row, int column, std::uint8_t& code, std::uint32_t& fg,
                                std::uint32_t& bg) const {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return false;
  if (!IsGraphics()) {
    const TextCell& cell = text_[static_cast<std::size_t>(row * kColumns + column)];
    if (cell.code == 0 || cell.code == ' ' || cell.code == 255 || cell.fg == cell.bg) return false;
    code = cell.code;
    fg = kEgaPalette[cell.fg];
    bg = kEgaPalette[cell.bg];
    return true;
  }
  int fg_attribute = 0, bg_attribute = 0;
  code = ReadCell(Page(shown_page_), row, column, &fg_attribute, &bg_attribute);
  if (code == ' ') return false;
  fg = ShownRgb(fg_attribute);
  bg = ShownRgb(bg_attribute);
  return true;
}

void Framebuffer::RenderShown(std::vector<std::uint32_t>& rgb) const {
  const int height = Height();
  rgb.resize(At(kWidth * height));
  if (mode_ == 0) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const TextCell& cell = text_[At(row * kColumns + column)];
        const std::uint8_t* glyph = fonts_.Glyph8x14(cell.code);
        for (int gy = 0; gy < 14; ++gy) {
          std::uint32_t* out = &rgb[At((row * 14 + gy) * kWidth + column * 8)];
          for (int gx = 0; gx < 8; ++gx) {
            out[gx] = kEgaPalette[(glyph[gy] & (0x80 >> gx)) ? cell.fg : cell.bg];
          }
        }
      }
    }
    if (TextCursorDrawn()) {
      const TextCell& cell = text_[At((cursor_row_ - 1) * kColumns + (cursor_column_ - 1))];
      for (int gy = kCursorFirstLine; gy <= kCursorLastLine; ++gy) {
        std::uint32_t* out =
            &rgb[At(((cursor_row_ - 1) * 14 + gy) * kWidth + (cursor_column_ - 1) * 8)];
        std::fill(out, out + 8, kEgaPalette[cell.fg]);
      }
    }
    return;
  }
  std::uint32_t palette[16];
  std::copy(std::begin(kEgaPalette), std::end(kEgaPalette), palette);
  if (mode_ == 2) {
    palette[1] = 0xFFFFFF;
  } else {
    palette[0] = EgaRgb(background_ega_);
  }
  const std::uint8_t* page = Page(shown_page_);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = palette[page[i]];
}

}  // namespace pentoro
