// When a real-time back end presents the shown page: once it has changed (or the back end
// must draw it again, after a resize or an expose), and never sooner than a frame's minimum
// time after the frame before, which bounds the cost of the game's drawing loops.
#pragma once

#include <cstdint>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

class FramePacer {
 public:
  explicit FramePacer(double min_frame_seconds) : min_frame_seconds_(min_frame_seconds) {}

  // The picture must be presented again even if the page did not change.
  void Invalidate() { must_present_ = true; }
  // Whether a frame waits to be presented.
  bool Pending(const Framebuffer& fb) const {
    return must_present_ || fb.ShownVersion() != presented_version_;
  }
  // The earliest time a waiting frame may go out.
  double NextAt() const { return next_at_; }
  // Whether a frame is due at `now`; when it is, it counts as presented from here on.
  bool Take(const Framebuffer& fb, double now) {
    if (!Pending(fb) || now < next_at_) return false;
    presented_version_ = fb.ShownVersion();
    must_present_ = false;
    next_at_ = now + min_frame_seconds_;
    return true;
  }
  // The shown page's version at the last frame taken.
  std::uint64_t PresentedVersion() const { return presented_version_; }

 private:
  double min_frame_seconds_;
  bool must_present_ = true;
  std::uint64_t presented_version_ = 0;
  double next_at_ = 0;
};

}  // namespace pentoro
