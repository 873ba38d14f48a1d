// Keys parsed by libtermkey as the emulated keyboard's keys (Keys.h): the same texts, scan
// codes and flag bytes the window gives, so that the key traps fire as there. A terminal
// reports neither Caps Lock nor Num Lock, so the flag byte never carries them; Shift is
// inferred from the character typed on a US layout.
#pragma once

#include <termkey.h>

#include <optional>

#include "platform/devices/Keys.h"

namespace pentoro {

// A parser for the keys of terminal type `term`, fed by termkey_push_bytes (the back end
// reads and sets up the terminal itself). Mouse reports are always taken in the SGR form the
// back end asks for, whatever the terminal's description says of the older form.
TermKey* NewKeyParser(const char* term);

// The PC scan code of the key that types the ASCII character `c` on a US keyboard (with or
// without Shift); 0 when none does.
int ScanCodeOfCharacter(char32_t c);

// The emulated key for a parsed key, or nullopt for one the PC keyboard has no key for (and
// for mouse reports and terminal answers, which are not keys).
std::optional<KeyEvent> MapTermKey(const TermKeyKey& key);

}  // namespace pentoro
