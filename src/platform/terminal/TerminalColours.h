// What the player's terminal can show: whether it can address its cursor at all, how many
// colours it has, and whether the locale takes UTF-8; and the colour codes for each depth.
#pragma once

#include <cstdint>
#include <string>

namespace pentoro {

enum class ColourDepth {
  kTrue,  // 24-bit colours
  k256,   // the 256-colour palette
  k16,    // the 16 ANSI colours
  kNone,  // no colours: normal and reverse video (the text grid alone; else as k16)
};

// False when the terminal's description (terminfo) says it cannot move the cursor (TERM=dumb
// and the like); a terminal type missing from terminfo is taken to be able to.
bool TerminalAddressesCursor(const char* term);

// The colours a terminal with no true colour has: 16 for the Linux console and for types named
// for 8 or 16 colours, 256 for the rest.
ColourDepth IndexedDepth(const char* term, bool have_256);

// False when the terminal's description says it has no colours (no setaf, as TERM=vt100); a
// terminal type missing from terminfo is taken to have them.
bool TerminalHasColours(const char* term);

// Whether the terminal's font has the quadrant blocks (U+2596..U+259F): not the Linux
// console's, which has only the classic block set (full and half blocks, the three shades).
bool TerminalHasQuadrants(const char* term);

// Whether the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8. The process's own
// locale is left as it is.
bool LocaleTakesUtf8();

// Appends the SGR parameters (no CSI, no final m) that set the foreground or background to
// `colour`: 0xRRGGBB for kTrue, a palette index (16..255) for k256, an ANSI index for k16
// (0..7, 8..15 the bright ones); nothing for kNone.
void AppendColourCode(std::string& out, ColourDepth depth, bool foreground, std::int32_t colour);

}  // namespace pentoro
