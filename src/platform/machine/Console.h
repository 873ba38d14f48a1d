// The emulated PC as a back end drives it: the keys and the pointer it feeds in, the picture
// it shows, the machine's settings and its unquantised clock. The game never sees this side
// (it has Machine.h); Platform implements both.
#pragma once

#include <cstdint>

#include "platform/devices/Framebuffer.h"
#include "platform/devices/Keys.h"
#include "platform/machine/MachineConfig.h"

namespace pentoro {

class Console {
 public:
  static constexpr int kKeyBufferSize = 15;  // keys the keyboard buffer holds

  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // A key press from the front end: runs as a trap when one is armed for it, else it goes
  // into the keyboard buffer (dropped when the buffer is full).
  virtual void PressKey(const KeyEvent& key) = 0;
  // Whether PressKey would run `key` as a trap now.
  virtual bool WouldTrap(const KeyEvent& key) const = 0;
  // Changes whenever what WouldTrap answers for some key may have changed, so that a back end
  // asking about the same key at every poll can keep the answer in between.
  virtual std::uint64_t TrapsVersion() const = 0;
  // Where the pointer is (pixels of the current mode) and which buttons are down.
  virtual void SetPointer(int x, int y, int buttons) = 0;
  virtual bool PointerShown() const = 0;
  virtual Framebuffer& Display() = 0;
  virtual const Framebuffer& Display() const = 0;
  virtual const MachineConfig& Config() const = 0;
  // Seconds since local midnight, not rounded to the timer's ticks as the game's clock is.
  virtual double TimeOfDay() = 0;

 protected:
  ~Console() = default;
};

}  // namespace pentoro
