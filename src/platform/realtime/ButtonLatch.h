// The mouse buttons as the game's pointer reads see them. The game reads the pointer between
// its key reads, so a click made and released between two reads would be lost: a press is
// kept (latched) for the next read even if the button is up again by then. A latched press is
// a click made now, not one to be taken later: it counts only for a read that comes soon
// after it (within kKeptSeconds, and with at most kKeptPolls polls of other kinds between
// them, as in the game's loops that read a key and then the mouse), and is dropped otherwise,
// so that a click made while the game reads no mouse (a single player typed, the computer's
// turn, a throw being shown) is not taken later wherever the pointer then is.
#pragma once

#include "platform/machine/Machine.h"

namespace pentoro {

class ButtonLatch {
 public:
  // About two of the game's clock-paced polls.
  static constexpr double kKeptSeconds = 2 * Machine::kTickSeconds;
  static constexpr int kKeptPolls = 1;

  // Buttons (bit 0 left, bit 1 right) went down at `now` (the back end's seconds).
  void Press(int bits, double now) {
    if (bits == 0) return;
    held_ |= bits;
    latched_ |= bits;
    latched_at_ = now;
    polls_ = 0;
  }
  void Release(int bits) { held_ &= ~bits; }
  // The buttons held now, as the back end last heard.
  void SetHeld(int bits) { held_ = bits; }
  int Held() const { return held_; }

  // The game polled for something other than the pointer (a key, the clock, a tone).
  void OtherPoll() {
    if (latched_ != 0 && ++polls_ > kKeptPolls) latched_ = 0;
  }

  // The buttons a pointer read at `now` sees: those held, and a press still kept. The press
  // is used up.
  int Read(double now) {
    int buttons = held_;
    if (latched_ != 0 && now - latched_at_ <= kKeptSeconds) buttons |= latched_;
    latched_ = 0;
    return buttons;
  }
  // What a read would see now, leaving the latch as it is.
  int Peek(double now) const { return held_ | (now - latched_at_ <= kKeptSeconds ? latched_ : 0); }

 private:
  int held_ = 0;
  int latched_ = 0;
  double latched_at_ = 0;
  int polls_ = 0;  // polls of other kinds since the latched press
};

}  // namespace pentoro
