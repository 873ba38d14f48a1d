// The terminal's input, bytes to events: every byte read from the terminal goes through the
// guard (TerminalInputGuard) into libtermkey, and what libtermkey makes of it comes out as the
// emulated keyboard's keys, mouse reports in cells and the answers to the terminal queries the
// game makes. It owns the parser and keeps no clock of its own: the caller says what time it
// is, so that an Escape or an unfinished sequence is given up after the usual short wait.
#pragma once

#include <termkey.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/Keys.h"
#include "platform/terminal/TerminalInputGuard.h"

namespace pentoro {

struct TerminalInputEvent {
  enum class Kind {
    kKey,         // `key`
    kPointer,     // `column`, `row`, `action`, `button`
    kAttributes,  // the device attributes' answer; `sixel` when it says so
    kCellSize,    // the answer to CSI 16 t: `cell_width_px` x `cell_height_px`
  };
  enum class Action { kOther, kPress, kRelease };

  Kind kind = Kind::kKey;
  KeyEvent key;
  int column = 0, row = 0;  // 0-based cell (-1 for a report without a position)
  Action action = Action::kOther;
  int button = 0;  // 1 left, 2 right, 0 any other (or not said)
  bool sixel = false;
  int cell_width_px = 0, cell_height_px = 0;
};

class TerminalInput {
 public:
  // Escape alone, or the start of a longer key sequence: how long more bytes are waited for.
  static constexpr double kEscapeWaitSeconds = 0.05;
  // A cell size reported beyond this is no terminal's (and would overflow the picture's size).
  static constexpr long kMaxCellPixels = 512;

  // Keys as the terminal type `term` sends them, in a UTF-8 locale or not.
  TerminalInput(const char* term, bool utf8_locale);
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // False when libtermkey could not be set up: bytes are then read and ignored.
  bool Usable() const { return keys_ != nullptr; }
  // Bytes as read from the terminal, a read at a time.
  void Feed(std::string_view bytes);
  // Appends the events of the bytes fed so far; `now` is in seconds of any steady clock. What
  // may still be the start of a longer sequence waits until WaitEndsAt().
  void Take(double now, std::vector<TerminalInputEvent>& events);
  // When Take is to be called again though nothing more came; negative while nothing waits.
  double WaitEndsAt() const { return wait_ends_at_; }

 private:
  // Gives libtermkey what it has room for of `unparsed_` and turns the keys it finds into
  // events, all it has when `force`; the result that ended it (TERMKEY_RES_AGAIN: more bytes
  // awaited).
  TermKeyResult Parse(bool force, std::vector<TerminalInputEvent>& events);
  void Convert(const TermKeyKey& key, std::vector<TerminalInputEvent>& events);

  TermKey* keys_ = nullptr;
  TerminalInputGuard guard_;
  std::string unparsed_;  // checked by the guard, not yet taken by libtermkey
  double wait_ends_at_ = -1;
  const bool utf8_locale_;
  bool lone_eighth_bit_space_ = false;  // the last read was U+00A0 alone: Alt+Space
};

}  // namespace pentoro
