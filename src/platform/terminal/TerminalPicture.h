// The emulated screen as terminal output: in symbol mode the adapter's text grid as the
// terminal's own cells (TerminalGrid); by libchafa, a 4:3 picture of Unicode block and sextant
// symbols (or ASCII characters where the locale is not UTF-8); or real pixels by sixel, the
// kitty graphics protocol or the iTerm2 protocol. The symbol modes take true colour, 256 or 16
// colours. Only what changed since the last update is written again: single cells in the
// symbol modes, runs of cells in the pixel modes (sixel images in the picture's own colours,
// PNG files for kitty and iTerm2).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/TerminalColours.h"
#include "platform/terminal/TerminalGrid.h"
#include "platform/terminal/TerminalLayout.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace pentoro {

class Framebuffer;

// kSymbols: the text grid; kSextants: the picture in block and sextant symbols.
enum class PictureMode { kSymbols, kSixel, kKitty, kIterm, kSextants };

// "symbols", "sixel", "kitty", "iterm", "sextants"; false for any other name.
bool ParsePictureMode(std::string_view name, PictureMode& mode);
const char* PictureModeName(PictureMode mode);

class TerminalPicture {
 public:
  // Sextant mode: samples of the picture per cell, across and down (what chafa fits symbols to).
  static constexpr int kSamplesPerCell = 8;

  // Symbols in `colours`, of ASCII alone unless `utf8`; the pixel modes take neither. The
  // text grid draws with quadrant blocks only if `quadrants` (TerminalHasQuadrants).
  TerminalPicture(PictureMode mode, ColourDepth colours, bool utf8, bool quadrants = true);
  // `truecolor`: symbols in 24-bit colour, else in the 256-colour palette.
  TerminalPicture(PictureMode mode, bool truecolor)
      : TerminalPicture(mode, truecolor ? ColourDepth::kTrue : ColourDepth::k256, true) {}
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureMode Mode() const { return mode_; }
  // Where this mode puts the picture in a terminal of `size`.
  TerminalLayout LayoutFor(const TerminalSize& size) const;
  // A new placement (the terminal was resized): the whole picture is written again.
  void SetLayout(const TerminalLayout& layout);
  // The terminal's screen was lost (the shell ran on it): everything is written again.
  void Invalidate();
  // Appends to `out` what makes the terminal show the shown page of `fb`.
  void Update(const Framebuffer& fb, std::string& out);
  // The same for a page given as width x height 0xRRGGBB pixels.
  void Update(const std::vector<std::uint32_t>& rgb, int width, int height, std::string& out);

 private:
  struct Cell {
    std::uint32_t symbol = 0;
    std::int32_t fg = -1;
    std::int32_t bg = -1;
    bool operator==(const Cell&) const = default;
  };
  void Present(std::string& out);
  void UpdateSymbols(std::string& out);
  // Images of the runs of cells that changed: sixel, or PNG files for kitty and iTerm2.
  void UpdatePixels(std::string& out);
  // A region of frame_, columns x rows cells, as libchafa writes it in the mode's protocol.
  void AppendChafa(std::string& out, const std::uint8_t* region, int columns, int rows) const;
  bool CellChanged(int column, int row) const;
  // The shown page scaled by nearest neighbour to w x h pixels, into frame_.
  void ScaleFrame(int w, int h);
  void Colour(std::string& out, bool foreground, std::int32_t colour) const;
  ChafaCanvas* NewCanvas(int columns, int rows) const;

  PictureMode mode_;
  ColourDepth colours_;
  bool utf8_;
  std::unique_ptr<TerminalGrid> grid_;  // symbol mode
  TerminalLayout layout_;
  bool valid_ = false;  // the terminal shows what sent_ / sent_pixels_ say
  ChafaTermInfo* term_info_ = nullptr;
  std::vector<ChafaCanvas*> rows_;  // symbol mode: one canvas a row of cells
  std::vector<std::uint32_t> rgb_;  // the shown page
  int frame_w_ = 0;
  int frame_h_ = 0;
  std::vector<std::uint8_t> frame_;  // RGB8 for chafa: the page (symbols) or scaled (pixels)
  std::size_t frame_stride_ = 0;     // bytes from one row of frame_ to the next
  std::vector<std::uint8_t> sent_frame_;
  std::vector<Cell> sent_;
  std::vector<std::uint32_t> owner_;  // kitty: the image shown in each cell, 0 for none
  std::uint32_t next_id_ = 0;         // kitty: the last image id given
};

}  // namespace pentoro
