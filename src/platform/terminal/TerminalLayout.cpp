// The picture's place in the terminal, and cells mapped back to mode pixels.
#include "platform/terminal/TerminalLayout.h"

#include <algorithm>
#include <cmath>

namespace pentoro {

TerminalLayout::TerminalLayout(const TerminalSize& size, int reserved_rows) : size_(size) {
  const int columns = std::max(1, size.columns);
  too_small_ = size.columns < kMinColumns || size.rows < kMinRows;
  // Cell sizes are taken only with at least one pixel per cell each way, so neither can be 0 as a
  // divisor below.
  if (size.width_px >= columns && size.height_px >= size.rows && size.rows > 0) {
    cell_w_ = size.width_px / columns;
    cell_h_ = size.height_px / size.rows;
  }
  const int rows = std::max(1, size.rows - reserved_rows);
  // Widest picture that fits: width cells x cell_w : height cells x cell_h = 4 : 3.
  const long long cw = cell_w_, ch = cell_h_;
  long long w = columns;
  // Half the divisor is added to round to nearest: 80 columns of 10x20 cells give 4880 / 160 = 30
  // rows. If only 24 fit, the width becomes 3870 / 60 = 64.
  long long h = (w * cw * 3 * 2 + 4 * ch) / (4 * ch * 2);  // rounded
  if (h > rows) {
    h = rows;
    w = std::min<long long>(columns, (h * ch * 4 * 2 + 3 * cw) / (3 * cw * 2));
  }
  width_ = static_cast<int>(std::max(1LL, w));
  height_ = static_cast<int>(std::max(1LL, h));
  left_ = (columns - width_) / 2;
  top_ = (rows - height_) / 2;
  mode_rows_ = height_;
}

TerminalLayout TerminalLayout::TextGrid(const TerminalSize& size, int columns, int rows) {
  TerminalLayout layout(size);
  layout.too_small_ = size.columns < columns || size.rows < rows - 1;
  layout.width_ = std::max(1, std::min(columns, size.columns));
  layout.height_ = std::max(1, std::min(rows, size.rows));
  // The whole grid, even when height_ is cut, so that CellToMode keeps its scale: 24 of 25 rows
  // shown still map a 400-pixel mode at 16 pixels a row.
  layout.mode_rows_ = rows;
  layout.left_ = std::max(0, (size.columns - layout.width_) / 2);
  layout.top_ = std::max(0, (size.rows - layout.height_) / 2);
  return layout;
}

void TerminalLayout::CellToMode(int column, int row, int mode_w, int mode_h, int& x, int& y) const {
  // The 0.5 aims at the cell's centre; cells left of the picture come out negative and are clamped
  // to 0.
  const double mx = std::floor((column - left_ + 0.5) * mode_w / width_);
  const double my = std::floor((row - top_ + 0.5) * mode_h / mode_rows_);
  x = static_cast<int>(std::clamp(mx, 0.0, mode_w - 1.0));
  y = static_cast<int>(std::clamp(my, 0.0, mode_h - 1.0));
}

}  // namespace pentoro
