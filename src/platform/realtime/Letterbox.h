// Where the emulated screen goes in a window, and where a window position lies on the screen.
// Every mode is shown as a 4:3 picture, as on a monitor of the time (a 640x350 or 640x200 frame
// fills the same 640x480 picture), in the largest 4:3 rectangle centred in the output. This is
// the one place where window and mode coordinates are converted.
#pragma once

namespace pentoro {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct ModePoint {
  int x = 0;
  int y = 0;
};

// A whole multiple of the frame, each way.
struct WholeScale {
  int x = 1;
  int y = 1;
};

class Letterbox {
 public:
  static constexpr int kAspectWidth = 4;
  static constexpr int kAspectHeight = 3;

  // An output of `output_w` x `output_h` pixels showing a frame of `mode_w` x `mode_h` pixels.
  Letterbox(int output_w, int output_h, int mode_w, int mode_h);

  // The picture's rectangle in output pixels.
  const PixelRect& Picture() const { return picture_; }
  // The mode pixel shown at output pixel (x, y) (fractions allowed: a pointer given in window
  // units and scaled to output pixels), clamped to the frame.
  ModePoint ToMode(double x, double y) const;
  // The smallest whole multiple of the frame at least as large as the picture, each way (at
  // least 1): a frame scaled up by it by nearest neighbour and then smoothly to the picture
  // only shrinks a little (never by half or more, where the smooth step would drop pixel
  // rows), so that pixels stay crisp.
  WholeScale Crisp() const;

 private:
  PixelRect picture_;
  int mode_w_;
  int mode_h_;
};

}  // namespace pentoro
