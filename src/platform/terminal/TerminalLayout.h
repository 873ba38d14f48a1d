// Where the emulated screen goes in a terminal: the largest 4:3 picture of whole cells centred
// in the terminal (cells of the size the terminal reports, 1:2 when it reports none), and where
// a cell lies on the screen. The one place where cells and mode pixels are converted.
#pragma once

namespace pentoro {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int width_px = 0;  // of the whole text area, 0 when the terminal does not say
  int height_px = 0;
};

class TerminalLayout {
 public:
  // The least terminal that shows the board legibly: the 80x25 text screen's width and all
  // but one of its rows, the classic 80x24 terminal.
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 24;
  // Cell shape assumed when the terminal reports no pixel size: half as wide as tall.
  static constexpr int kDefaultCellWidth = 10;
  static constexpr int kDefaultCellHeight = 20;

  // `reserved_rows` at the bottom stay free of the picture (the pixel modes keep the last row
  // free so that an image there never scrolls the screen).
  explicit TerminalLayout(const TerminalSize& size, int reserved_rows = 0);
  // One terminal cell for each cell of a text grid of `columns` x `rows`, centred; a terminal
  // one row short of the grid shows all but its last row (the game writes no text there).
  static TerminalLayout TextGrid(const TerminalSize& size, int columns, int rows);

  bool TooSmall() const { return too_small_; }
  int Columns() const { return size_.columns; }
  int Rows() const { return size_.rows; }
  // The picture in cells, 0-based.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // One cell in pixels (as reported, or the default shape).
  int CellWidth() const { return cell_w_; }
  int CellHeight() const { return cell_h_; }

  // The mode pixel shown at the centre of cell (column, row), 0-based, clamped to the frame.
  void CellToMode(int column, int row, int mode_w, int mode_h, int& x, int& y) const;

 private:
  TerminalSize size_;
  bool too_small_ = false;
  int cell_w_ = kDefaultCellWidth;
  int cell_h_ = kDefaultCellHeight;
  int left_ = 0;
  int top_ = 0;
  int width_ = 1;
  int height_ = 1;
  int mode_rows_ = 1;  // rows of cells the mode's height spans (more than shown: cut off)
};

}  // namespace pentoro
