// Terminal input: guarded bytes through libtermkey into events.
#include "platform/terminal/TerminalInput.h"

#include <algorithm>
#include <optional>

#include "platform/terminal/TerminalKeys.h"

namespace pentoro {

namespace {

// libtermkey's own buffer, larger than a read, so that a read is taken whole.
constexpr std::size_t kKeyBufferBytes = 16384;

// U+00A0, which a stock xterm sends for Alt+Space in a UTF-8 locale (Alt sets the eighth
// bit of the space), alone in its read: a key, not a character of pasted text.
constexpr std::string_view kAltSpaceAsEighthBit = "\xc2\xa0";

int ButtonBit(int termkey_button) {
  if (termkey_button == 1) return 1;
  if (termkey_button == 3) return 2;
  return 0;
}

}  // namespace

TerminalInput::TerminalInput(const char* term, bool utf8_locale)
    : keys_(NewKeyParser(term)), utf8_locale_(utf8_locale) {
  if (keys_) {
    termkey_set_waittime(keys_, static_cast<int>(kEscapeWaitSeconds * 1000));
    termkey_set_buffer_size(keys_, kKeyBufferBytes);
  }
}

TerminalInput::~TerminalInput() {
  if (keys_) termkey_destroy(keys_);
}

void TerminalInput::Feed(std::string_view bytes) {
  lone_eighth_bit_space_ = utf8_locale_ && bytes == kAltSpaceAsEighthBit;
  if (keys_) guard_.Feed(bytes, unparsed_);
}

void TerminalInput::Take(double now, std::vector<TerminalInputEvent>& events) {
  if (!keys_) return;
  for (;;) {
    const TermKeyResult result = Parse(false, events);
    if (result != TERMKEY_RES_AGAIN && !guard_.Holding()) {
      wait_ends_at_ = -1;
      return;
    }
    if (wait_ends_at_ < 0) wait_ends_at_ = now + kEscapeWaitSeconds;
    if (now < wait_ends_at_) return;
    // Nothing more came: what is unfinished is taken as it stands.
    wait_ends_at_ = -1;
    const std::string rest = guard_.GiveUp(unparsed_);
    Parse(true, events);
    guard_.Feed(rest, unparsed_);
  }
}

TermKeyResult TerminalInput::Parse(bool force, std::vector<TerminalInputEvent>& events) {
  for (;;) {
    if (!unparsed_.empty()) {
      const std::size_t taken = termkey_push_bytes(keys_, unparsed_.data(), unparsed_.size());
      if (taken != static_cast<std::size_t>(-1)) unparsed_.erase(0, taken);
    }
    TermKeyKey key{};
    const TermKeyResult result =
        force ? termkey_getkey_force(keys_, &key) : termkey_getkey(keys_, &key);
    if (result != TERMKEY_RES_KEY) return result;
    Convert(key, events);
  }
}

void TerminalInput::Convert(const TermKeyKey& key, std::vector<TerminalInputEvent>& events) {
  TerminalInputEvent event;
  if (key.type == TERMKEY_TYPE_UNKNOWN_CSI) {
    // libtermkey 0.22 stores up to 17 parameters whatever `nargs` says (the guard passes at
    // most 16): room for them all, and only those asked for are read.
    long args[17] = {};
    std::size_t nargs = 16;
    unsigned long command = 0;
    const TermKeyResult csi = termkey_interpret_csi(keys_, &key, args, &nargs, &command);
    nargs = std::min<std::size_t>(nargs, 16);
    if (csi == TERMKEY_RES_KEY && command == (static_cast<unsigned long>('?') << 8 | 'c')) {
      event.kind = TerminalInputEvent::Kind::kAttributes;
      for (std::size_t i = 1; i < nargs; ++i)
        if (args[i] == 4) event.sixel = true;
      events.push_back(event);
    } else if (command == 't' && nargs >= 3 && args[0] == 6 && args[1] > 0 && args[2] > 0 &&
               args[1] <= kMaxCellPixels && args[2] <= kMaxCellPixels) {
      event.kind = TerminalInputEvent::Kind::kCellSize;
      event.cell_height_px = static_cast<int>(args[1]);
      event.cell_width_px = static_cast<int>(args[2]);
      events.push_back(event);
    }
    return;
  }
  if (key.type == TERMKEY_TYPE_MOUSE) {
    TermKeyMouseEvent mouse = TERMKEY_MOUSE_UNKNOWN;
    int button = 0, line = 0, column = 0;
    termkey_interpret_mouse(keys_, &key, &mouse, &button, &line, &column);
    event.kind = TerminalInputEvent::Kind::kPointer;
    event.column = column - 1;
    event.row = line - 1;
    event.button = ButtonBit(button);
    event.action = mouse == TERMKEY_MOUSE_PRESS     ? TerminalInputEvent::Action::kPress
                   : mouse == TERMKEY_MOUSE_RELEASE ? TerminalInputEvent::Action::kRelease
                                                    : TerminalInputEvent::Action::kOther;
    events.push_back(event);
    return;
  }
  std::optional<KeyEvent> mapped = MapTermKey(key);
  if (key.type == TERMKEY_TYPE_UNICODE && key.code.codepoint == 0xA0 && key.modifiers == 0 &&
      lone_eighth_bit_space_)
    mapped = KeyEvent{ExtendedKey(scan::kSpace), scan::kSpace, keyflag::kAlt};
  if (!mapped) return;
  event.key = *mapped;
  events.push_back(event);
}

}  // namespace pentoro
