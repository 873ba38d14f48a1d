// The emulated screen converted by libchafa, with only what changed sent again.
#include "platform/terminal/TerminalPicture.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/devices/Framebuffer.h"
#include "platform/devices/Utf8.h"
#include "platform/terminal/TerminalImage.h"

namespace pentoro {

namespace {

// An environment in which libchafa's terminal database finds each pixel protocol, for the
// sequences of a mode that was asked for by name.
const char* const kSixelEnv[] = {"TERM=mlterm", nullptr};
const char* const kKittyEnv[] = {"TERM=xterm-kitty", nullptr};
const char* const kItermEnv[] = {"TERM_PROGRAM=iTerm.app", "TERM=xterm-256color", nullptr};

// The most unchanged cells between two changed ones that the pixel modes send along with them.
constexpr int kMergedGap = 8;

void MoveTo(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

TerminalPicture::TerminalPicture(PictureMode mode, ColourDepth colours, bool utf8, bool quadrants)
    : mode_(mode),
      colours_(mode == PictureMode::kSymbols    ? colours
               : mode != PictureMode::kSextants ? ColourDepth::kTrue
               : colours == ColourDepth::kNone  ? ColourDepth::k16
                                                : colours),
      utf8_(utf8),
      layout_(TerminalSize{}) {
  // libchafa starts and ends worker threads for every canvas it draws; the game's canvases are
  // small (a row of cells, or the region that changed), and making the threads took most of
  // the time. On the game's own thread, one at a time, they draw in half the time.
  chafa_set_n_threads(1);
  if (mode_ == PictureMode::kSymbols) {
    grid_ = std::make_unique<TerminalGrid>(colours_, utf8_, quadrants);
  } else if (mode_ != PictureMode::kSextants) {
    const char* const* env = mode_ == PictureMode::kSixel   ? kSixelEnv
                             : mode_ == PictureMode::kKitty ? kKittyEnv
                                                            : kItermEnv;
    term_info_ = chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(env));
  }
}

TerminalPicture::~TerminalPicture() {
  for (ChafaCanvas* row : rows_) chafa_canvas_unref(row);
  if (term_info_) chafa_term_info_unref(term_info_);
}

ChafaCanvas* TerminalPicture::NewCanvas(int columns, int rows) const {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, columns, rows);
  chafa_canvas_config_set_cell_geometry(config, layout_.CellWidth(), layout_.CellHeight());
  // In 256 colours the first 16, which each terminal sets as it likes, are left out. In 16
  // colours the bright ones are foregrounds only (16/8): the Linux console shows the bright
  // backgrounds as the dim ones, and chafa then draws a bright area as the inverse symbol.
  chafa_canvas_config_set_canvas_mode(
      config, colours_ == ColourDepth::k256  ? CHAFA_CANVAS_MODE_INDEXED_240
              : colours_ == ColourDepth::k16 ? CHAFA_CANVAS_MODE_INDEXED_16_8
                                             : CHAFA_CANVAS_MODE_TRUECOLOR);
  // The board's flat colours stay exact: no contrast stretch, no dithering.
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  switch (mode_) {
    case PictureMode::kSymbols:  // the text grid: no canvas
    case PictureMode::kSextants: {
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      ChafaSymbolMap* symbols = chafa_symbol_map_new();
      chafa_symbol_map_add_by_tags(
          symbols,
          utf8_ ? static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                               CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SEXTANT)
                : static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_ASCII));
      chafa_canvas_config_set_symbol_map(config, symbols);
      chafa_symbol_map_unref(symbols);
      break;
    }
    case PictureMode::kSixel:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
      break;
    case PictureMode::kKitty:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
      break;
    case PictureMode::kIterm:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_ITERM2);
      break;
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  return canvas;
}

TerminalLayout TerminalPicture::LayoutFor(const TerminalSize& size) const {
  if (mode_ == PictureMode::kSymbols)
    return TerminalLayout::TextGrid(size, TerminalGrid::kColumns, TerminalGrid::kRows);
  // The pixel modes keep the last row free, so that an image there never scrolls the screen.
  return TerminalLayout(size, mode_ == PictureMode::kSextants ? 0 : 1);
}

void TerminalPicture::SetLayout(const TerminalLayout& layout) {
  layout_ = layout;
  if (grid_) grid_->SetLayout(layout);
  for (ChafaCanvas* row : rows_) chafa_canvas_unref(row);
  rows_.clear();
  valid_ = false;
}

void TerminalPicture::Invalidate() {
  valid_ = false;
  if (grid_) grid_->Invalidate();
}

void TerminalPicture::Update(const Framebuffer& fb, std::string& out) {
  if (grid_) {
    if (!valid_) out += "\x1b[0m\x1b[2J";
    grid_->Update(fb, out);
    valid_ = true;
    return;
  }
  fb.RenderShown(rgb_);
  frame_w_ = fb.Width();
  frame_h_ = fb.Height();
  Present(out);
}

void TerminalPicture::Update(const std::vector<std::uint32_t>& rgb, int width, int height,
                             std::string& out) {
  rgb_ = rgb;
  frame_w_ = width;
  frame_h_ = height;
  Present(out);
}

void TerminalPicture::Present(std::string& out) {
  if (!valid_) {
    out += "\x1b[0m\x1b[2J";
    if (mode_ == PictureMode::kKitty) out += "\x1b_Ga=d\x1b\\";
  }
  if (grid_)
    grid_->Update(rgb_, frame_w_, frame_h_, out);
  else if (mode_ == PictureMode::kSextants)
    UpdateSymbols(out);
  else
    UpdatePixels(out);
  valid_ = true;
}

void TerminalPicture::Colour(std::string& out, bool foreground, std::int32_t colour) const {
  AppendColourCode(out, colours_, foreground, colour);
}

void TerminalPicture::UpdateSymbols(std::string& out) {
  // Chafa fits its symbols to 8x8 samples a cell: the picture is scaled to exactly that, so
  // that no cell takes colour from beyond its own part of the screen.
  ScaleFrame(layout_.Width() * kSamplesPerCell, layout_.Height() * kSamplesPerCell);
  const int w = layout_.Width(), h = layout_.Height();
  if (rows_.empty())
    for (int y = 0; y < h; ++y) rows_.push_back(NewCanvas(w, 1));
  if (!valid_ || sent_frame_.size() != frame_.size()) {
    sent_.assign(static_cast<std::size_t>(w * h), Cell{});
    sent_frame_.clear();
  }
  const std::size_t row_bytes = static_cast<std::size_t>(w) * kSamplesPerCell * 3;
  const std::size_t band_bytes = row_bytes * kSamplesPerCell;

  // Changed cells only, found in the rows whose pixels changed: the cursor moves by itself
  // along a run of them, and colours are given only when they differ from the ones in force.
  int at_column = -1, at_row = -1;
  std::int32_t pen_fg = -2, pen_bg = -2;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* band = frame_.data() + static_cast<std::size_t>(y) * band_bytes;
    if (!sent_frame_.empty() &&
        std::memcmp(band, sent_frame_.data() + static_cast<std::size_t>(y) * band_bytes,
                    band_bytes) == 0)
      continue;
    ChafaCanvas* canvas = rows_[static_cast<std::size_t>(y)];
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, band, w * kSamplesPerCell,
                                 kSamplesPerCell, static_cast<gint>(row_bytes));
    for (int x = 0; x < w; ++x) {
      Cell cell;
      cell.symbol = chafa_canvas_get_char_at(canvas, x, 0);
      gint fg = 0, bg = 0;
      // Indexed: the palette indexes themselves (the packed RGB is no colour code there),
      // with -1 for a colour the symbol does not show.
      if (colours_ == ColourDepth::kTrue)
        chafa_canvas_get_colors_at(canvas, x, 0, &fg, &bg);
      else
        chafa_canvas_get_raw_colors_at(canvas, x, 0, &fg, &bg);
      if (bg < 0) bg = pen_bg >= 0 ? pen_bg : std::max(fg, 0);
      cell.fg = fg, cell.bg = bg;
      if (cell.symbol == ' ' || fg < 0) cell.fg = pen_fg >= 0 ? pen_fg : bg;  // no fg shown
      Cell& sent = sent_[static_cast<std::size_t>(y * w + x)];
      if (valid_ && sent.symbol == cell.symbol && sent.bg == cell.bg &&
          (cell.symbol == ' ' || sent.fg == cell.fg))
        continue;
      sent = cell;
      if (at_row != y || at_column != x) MoveTo(out, layout_.Left() + x, layout_.Top() + y);
      if (cell.fg != pen_fg || cell.bg != pen_bg) {
        out += "\x1b[";
        if (cell.fg != pen_fg) Colour(out, true, cell.fg);
        if (cell.bg != pen_bg) {
          if (cell.fg != pen_fg) out += ';';
          Colour(out, false, cell.bg);
        }
        out += 'm';
        pen_fg = cell.fg, pen_bg = cell.bg;
      }
      AppendUtf8(out, cell.symbol);
      at_row = y, at_column = x + 1;
    }
  }
  sent_frame_ = frame_;
  if (pen_fg != -2) out += "\x1b[0m";
}

void TerminalPicture::ScaleFrame(int w, int h) {
  // Nearest neighbour, as the window's first, whole-multiple step: the pixels stay crisp.
  // Rows padded to whole 4-byte words: libchafa reads RGB8 rows as if their stride were.
  frame_stride_ = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
  frame_.assign(frame_stride_ * static_cast<std::size_t>(h), 0);
  std::vector<int> source_x(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    source_x[static_cast<std::size_t>(x)] =
        static_cast<int>((static_cast<long long>(x) * 2 + 1) * frame_w_ / (2LL * w));
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>((static_cast<long long>(y) * 2 + 1) * frame_h_ / (2LL * h));
    const std::uint32_t* src = rgb_.data() + sy * frame_w_;
    std::uint8_t* dst = frame_.data() + static_cast<std::size_t>(y) * frame_stride_;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = src[source_x[static_cast<std::size_t>(x)]];
      dst[x * 3] = static_cast<std::uint8_t>(p >> 16);
      dst[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
      dst[x * 3 + 2] = static_cast<std::uint8_t>(p);
    }
  }
}

void TerminalPicture::UpdatePixels(std::string& out) {
  ScaleFrame(layout_.Width() * layout_.CellWidth(), layout_.Height() * layout_.CellHeight());
  if (!valid_ || sent_frame_.size() != frame_.size()) sent_frame_.clear();
  const int w = layout_.Width(), h = layout_.Height();
  const int cw = layout_.CellWidth(), ch = layout_.CellHeight();
  const bool kitty = mode_ == PictureMode::kKitty;
  const std::size_t cells = static_cast<std::size_t>(w * h);
  if (kitty && (sent_frame_.empty() || owner_.size() != cells)) {
    // The terminal lost its placements; the images' data goes too.
    std::uint32_t last = 0;
    for (std::uint32_t id : owner_)
      if (id != 0 && id != last) AppendKittyDelete(out, last = id);
    owner_.assign(cells, 0);
  }
  // Strips of cell rows, in sixel mode of a height that is a multiple of a sixel band (6
  // pixels), so that a strip written again never paints into the one below. In each strip,
  // every run of cells that changed becomes one image. A kitty image written again takes the
  // whole run of each image it replaces, which is deleted, so that the images never overlap and
  // never pile up in the terminal.
  const int band = mode_ == PictureMode::kSixel ? 6 / std::gcd(ch, 6) : 1;
  std::vector<bool> marked(static_cast<std::size_t>(w));
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    bool any = false;
    for (int x = 0; x < w; ++x) {
      bool changed = false;
      for (int y = top; y < top + rows && !changed; ++y) changed = CellChanged(x, y);
      marked[static_cast<std::size_t>(x)] = changed;
      any |= changed;
    }
    if (!any) continue;
    // Runs a few unchanged cells apart go as one: an image costs more than flat cells do.
    for (int x = 0, last = -1; x < w; ++x) {
      if (!marked[static_cast<std::size_t>(x)]) continue;
      if (last >= 0 && x - last - 1 <= kMergedGap)
        std::fill(marked.begin() + last + 1, marked.begin() + x, true);
      last = x;
    }
    std::uint32_t* owners = kitty ? owner_.data() + static_cast<std::size_t>(top * w) : nullptr;
    if (kitty) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t id = owners[x];
        if (id == 0 || !marked[static_cast<std::size_t>(x)]) continue;
        for (int a = x; a >= 0 && owners[a] == id; --a) marked[static_cast<std::size_t>(a)] = true;
        for (int b = x; b < w && owners[b] == id; ++b) marked[static_cast<std::size_t>(b)] = true;
      }
    }
    for (int x = 0; x < w;) {
      if (!marked[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < w && marked[static_cast<std::size_t>(end)]) ++end;
      const std::uint8_t* region = frame_.data() +
                                   static_cast<std::size_t>(top * ch) * frame_stride_ +
                                   static_cast<std::size_t>(x * cw) * 3;
      const int columns = end - x;
      MoveTo(out, layout_.Left() + x, layout_.Top() + top);
      if (mode_ == PictureMode::kSixel) {
        if (!AppendSixel(out, region, columns * cw, rows * ch, frame_stride_))
          AppendChafa(out, region, columns, rows);
      } else {
        const std::string png = EncodePng(region, columns * cw, rows * ch, frame_stride_);
        if (kitty) {
          for (int a = x; a < end; ++a)
            if (owners[a] != 0 && (a == x || owners[a] != owners[a - 1]))
              AppendKittyDelete(out, owners[a]);
          if (++next_id_ == 0) next_id_ = 1;
          std::fill(owners + x, owners + end, next_id_);
          AppendKittyPng(out, png, next_id_, columns, rows);
        } else {
          AppendItermPng(out, png, columns, rows);
        }
      }
      x = end;
    }
  }
  sent_frame_ = frame_;
}

void TerminalPicture::AppendChafa(std::string& out, const std::uint8_t* region, int columns,
                                  int rows) const {
  ChafaCanvas* canvas = NewCanvas(columns, rows);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, region, columns * layout_.CellWidth(),
                               rows * layout_.CellHeight(), static_cast<gint>(frame_stride_));
  GString* text = chafa_canvas_print(canvas, term_info_);
  out.append(text->str, text->len);
  g_string_free(text, TRUE);
  chafa_canvas_unref(canvas);
}

bool TerminalPicture::CellChanged(int column, int row) const {
  if (sent_frame_.empty()) return true;
  const std::size_t cw = static_cast<std::size_t>(layout_.CellWidth());
  const std::size_t ch = static_cast<std::size_t>(layout_.CellHeight());
  std::size_t at = static_cast<std::size_t>(row) * ch * frame_stride_ +
                   static_cast<std::size_t>(column) * cw * 3;
  for (std::size_t y = 0; y < ch; ++y, at += frame_stride_)
    if (std::memcmp(frame_.data() + at, sent_frame_.data() + at, cw * 3) != 0) return true;
  return false;
}

}  // namespace pentoro
