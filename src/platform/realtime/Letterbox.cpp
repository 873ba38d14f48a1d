// The letterbox: where the picture sits in a window, and window points in mode pixels.
#include "platform/realtime/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace pentoro {

Letterbox::Letterbox(int output_w, int output_h, int mode_w, int mode_h)
    : mode_w_(std::max(1, mode_w)), mode_h_(std::max(1, mode_h)) {
  const long long w = std::max(1, output_w);
  const long long h = std::max(1, output_h);
  if (w * kAspectHeight <= h * kAspectWidth) {
    // Narrower than 4:3: full width, bars above and below.
    picture_.w = static_cast<int>(w);
    picture_.h = static_cast<int>((w * kAspectHeight * 2 + kAspectWidth) / (kAspectWidth * 2));
  } else {
    picture_.h = static_cast<int>(h);
    picture_.w = static_cast<int>((h * kAspectWidth * 2 + kAspectHeight) / (kAspectHeight * 2));
  }
  picture_.w = std::max(1, picture_.w);
  picture_.h = std::max(1, picture_.h);
  picture_.x = static_cast<int>((w - picture_.w) / 2);
  picture_.y = static_cast<int>((h - picture_.h) / 2);
}

ModePoint Letterbox::ToMode(double x, double y) const {
  // The pixel whose area holds the centre of output pixel (x, y).
  const double mx = std::floor((x + 0.5 - picture_.x) * mode_w_ / picture_.w);
  const double my = std::floor((y + 0.5 - picture_.y) * mode_h_ / picture_.h);
  return {static_cast<int>(std::clamp(mx, 0.0, mode_w_ - 1.0)),
          static_cast<int>(std::clamp(my, 0.0, mode_h_ - 1.0))};
}

WholeScale Letterbox::Crisp() const {
  return {std::max(1, (picture_.w + mode_w_ - 1) / mode_w_),
          std::max(1, (picture_.h + mode_h_ - 1) / mode_h_)};
}

}  // namespace pentoro
