// InterpreterScreen: the screen in libvterm, its cells as text mode shows them, keys as bytes.
#include "platform/interpreter/InterpreterScreen.h"

#include <vterm.h>

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

// The EGA palette as text mode shows it.
constexpr std::array<std::uint32_t, 16> kTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The terminal's eight colours (black, red, green, yellow, blue, magenta, cyan, white) as text
// attributes, which order blue, green and red the other way round.
constexpr std::array<int, 8> kAnsiToText = {0, 4, 2, 6, 1, 5, 3, 7};

// Scan codes of the letter keys, for Alt with a letter (the BIOS gives NUL and the scan code).
constexpr std::string_view kScanRowQ = "qwertyuiop";  // 16..25
constexpr std::string_view kScanRowA = "asdfghjkl";   // 30..38
constexpr std::string_view kScanRowZ = "zxcvbnm";     // 44..50

// Turns a scan code into its character by the offset into the row that holds it: 35 is 35 - 30 = 5
// in the second row, so 'h'. A result of 0 means no such key, which TypeKey relies on to send
// nothing.
char AltLetter(int scan_code) {
  if (scan_code >= 16 && scan_code < 16 + static_cast<int>(kScanRowQ.size()))
    return kScanRowQ[static_cast<std::size_t>(scan_code - 16)];
  if (scan_code >= 30 && scan_code < 30 + static_cast<int>(kScanRowA.size()))
    return kScanRowA[static_cast<std::size_t>(scan_code - 30)];
  if (scan_code >= 44 && scan_code < 44 + static_cast<int>(kScanRowZ.size()))
    return kScanRowZ[static_cast<std::size_t>(scan_code - 44)];
  // The digit row runs 1 to 9 and then 0, so 120 gives '1', 128 gives '9', and 129 needs a case of
  // its own.
  if (scan_code >= 120 && scan_code <= 128) return static_cast<char>('1' + scan_code - 120);
  if (scan_code == 129) return '0';
  if (scan_code == scan::kSpace) return ' ';
  return 0;
}

// VTERM_KEY_NONE tells TypeKey to try the code as an Alt combination instead.
VTermKey ExtendedTerminalKey(int scan_code) {
  switch (scan_code) {
    case scan::kUp:
      return VTERM_KEY_UP;
    case scan::kDown:
      return VTERM_KEY_DOWN;
    case scan::kLeft:
      return VTERM_KEY_LEFT;
    case scan::kRight:
      return VTERM_KEY_RIGHT;
    case scan::kHome:
      return VTERM_KEY_HOME;
    case scan::kEnd:
      return VTERM_KEY_END;
    case scan::kPgUp:
      return VTERM_KEY_PAGEUP;
    case scan::kPgDn:
      return VTERM_KEY_PAGEDOWN;
    case scan::kIns:
      return VTERM_KEY_INS;
    case scan::kDel:
      return VTERM_KEY_DEL;
    case scan::kF11:
      return static_cast<VTermKey>(VTERM_KEY_FUNCTION(11));
    case scan::kF12:
      return static_cast<VTermKey>(VTERM_KEY_FUNCTION(12));
    default:
      break;
  }
  // F1 to F10 have consecutive codes, so the offset gives the number; F11 and F12 lie outside that
  // run and are cases above.
  if (scan_code >= scan::kF1 && scan_code <= scan::kF10)
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(scan_code - scan::kF1 + 1));
  return VTERM_KEY_NONE;
}

VTermModifier Modifiers(int flags) {
  int mod = VTERM_MOD_NONE;
  if (flags & (keyflag::kLeftShift | keyflag::kRightShift)) mod |= VTERM_MOD_SHIFT;
  if (flags & keyflag::kCtrl) mod |= VTERM_MOD_CTRL;
  if (flags & keyflag::kAlt) mod |= VTERM_MOD_ALT;
  return static_cast<VTermModifier>(mod);
}

// A terminal colour as a text attribute; `fallback` for the default colour.
int TextColor(const VTermScreen* screen, VTermColor color, int fallback, int count) {
  // `count` also tells which side is asked for: 16 is a foreground, 8 a background.
  if ((count == 16 && VTERM_COLOR_IS_DEFAULT_FG(&color)) ||
      (count == 8 && VTERM_COLOR_IS_DEFAULT_BG(&color)))
    return fallback;
  // Bright red, index 9, becomes kAnsiToText[1] + 8 = 12 as a foreground; as a background the
  // intensity bit is dropped, leaving 4.
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
    const int idx = color.indexed.idx;
    const int text = kAnsiToText[static_cast<std::size_t>(idx & 7)] + (idx >= 8 ? 8 : 0);
    return count == 8 ? text & 7 : text;
  }
  // Palette entries from 16 up and direct RGB colours come here. The conversion overwrites
  // `color`, which is this function's own copy.
  vterm_screen_convert_color_to_rgb(screen, &color);
  return NearestTextColor(color.rgb.red, color.rgb.green, color.rgb.blue, count);
}

}  // namespace

// Takes the smallest squared distance in RGB. Pure red (255, 0, 0) is 85² = 7225 from entry 4 and
// 2 × 7225 = 14450 from entry 12, so it gives 4.
int NearestTextColor(int red, int green, int blue, int count) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 0; i < count && i < 16; ++i) {
    const std::uint32_t rgb = kTextPalette[static_cast<std::size_t>(i)];
    const long dr = red - static_cast<long>(rgb >> 16);
    const long dg = green - static_cast<long>((rgb >> 8) & 0xFF);
    const long db = blue - static_cast<long>(rgb & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    // The strict comparison leaves a tie with the lower attribute.
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// libvterm takes plain function pointers, so these are static and get their screen back from
// `user`, the `this` registered in the constructor. Returning 1 reports the event as handled.
struct TerminalCallbacks {
  static InterpreterScreen& Of(void* user) { return *static_cast<InterpreterScreen*>(user); }
  static int Damage(VTermRect, void* user) {
    Of(user).changed_ = true;
    return 1;
  }
  // Noting the change is enough for a scroll, because Draw rewrites the whole screen rather than
  // moving parts of it.
  static int MoveRect(VTermRect, VTermRect, void* user) {
    Of(user).changed_ = true;
    return 1;
  }
  // libvterm counts rows and columns from 0, the text screen from 1.
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    InterpreterScreen& t = Of(user);
    t.cursor_row_ = pos.row + 1;
    t.cursor_column_ = pos.col + 1;
    t.cursor_visible_ = visible != 0;
    t.changed_ = true;
    return 1;
  }
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      Of(user).cursor_visible_ = value->boolean != 0;
      Of(user).changed_ = true;
    }
    return 1;
  }
  static void Output(const char* bytes, std::size_t length, void* user) {
    InterpreterScreen& t = Of(user);
    if (t.output_) t.output_(std::string_view(bytes, length));
  }
};

// The entries must keep the order of libvterm's struct. The null ones are bell, resize and the two
// scrollback calls, so lines that scroll off the top are not kept here.
const VTermScreenCallbacks kScreenCallbacks = {
    TerminalCallbacks::Damage,
    TerminalCallbacks::MoveRect,
    TerminalCallbacks::MoveCursor,
    TerminalCallbacks::SetTermProp,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// libvterm keeps `this` as the callbacks' user pointer, so the object must stay at its address.
// The screen must be reset before it is used, and the callbacks are in place by then.
InterpreterScreen::InterpreterScreen(Output output) : output_(std::move(output)) {
  vt_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &TerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// `screen_` belongs to `vt_` and is freed with it.
InterpreterScreen::~InterpreterScreen() { vterm_free(vt_); }

// Places each line by its row number instead of sending the newlines, as a bare line feed would
// not return to column 1. "AB\n\nC" puts AB on row 1 and C on row 3; blank lines send nothing, and
// lines past the last row are dropped.
void InterpreterScreen::Seed(std::string_view utf8_lines, int cursor_row, int cursor_column) {
  std::string text;
  int row = 1;
  for (std::size_t start = 0; start < utf8_lines.size() && row <= kRows; ++row) {
    std::size_t end = utf8_lines.find('\n', start);
    if (end == std::string_view::npos) end = utf8_lines.size();
    std::string_view line = utf8_lines.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty()) {
      text += "\x1b[" + std::to_string(row) + ";1H";
      text += line;
    }
    start = end + 1;
  }
  // The cursor goes last, since printing the lines moves it.
  text += "\x1b[" + std::to_string(cursor_row) + ";" + std::to_string(cursor_column) + "H";
  Write(text);
}

void InterpreterScreen::Write(std::string_view program_output) {
  vterm_input_write(vt_, program_output.data(), program_output.size());
  // Delivers any damage libvterm still holds back, so that `changed_` is up to date on return.
  vterm_screen_flush_damage(screen_);
}

// A two-byte text starting with NUL is an extended key; otherwise the first byte alone counts.
// Keys given to libvterm come out through the Output callback, as their bytes can depend on modes
// the program has set; the rest go straight to `output_`.
void InterpreterScreen::TypeKey(const KeyEvent& key, char erase) {
  const std::string& t = key.text;
  if (t.empty()) return;
  const VTermModifier mod = Modifiers(key.flags);
  if (t.size() == 2 && t[0] == '\0') {
    const int code = static_cast<unsigned char>(t[1]);
    if (code == 15) {  // Shift+Tab
      vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_SHIFT);
    } else if (const VTermKey k = ExtendedTerminalKey(code); k != VTERM_KEY_NONE) {
      vterm_keyboard_key(vt_, k, mod);
    } else if (const char letter = AltLetter(code)) {
      vterm_keyboard_unichar(vt_, static_cast<unsigned char>(letter), VTERM_MOD_ALT);
    }
    return;
  }
  const auto first = static_cast<unsigned char>(t[0]);
  std::string bytes;
  switch (first) {
    case '\r':
      vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      return;
    case '\x1b':
      vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
      return;
    case '\b':
      // The Backspace key erases; Ctrl+H is the control character itself.
      bytes = (key.flags & keyflag::kCtrl) ? '\b' : erase;
      break;
    default:
      // ASCII passes unchanged, control characters included, so Ctrl+C arrives as byte 3 for the
      // terminal's line settings to act on. Higher bytes are code page 437 and must become UTF-8.
      if (first < 0x80)
        bytes = std::string(1, static_cast<char>(first));
      else
        bytes = Cp437ToUtf8(first, false);
      break;
  }
  if (output_) output_(bytes);
}

InterpreterScreen::Cell InterpreterScreen::CellAt(int row, int column) const {
  Cell out;
  VTermScreenCell cell{};
  // A position off the screen yields the default blank cell.
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return out;
  // A cell can hold combining marks after its base character; one text-mode code has no room for
  // them.
  const char32_t cp = cell.chars[0];
  // 0 is an empty cell and 0xFFFFFFFF the right half of a wide character; both show as a space.
  out.code = cp == 0 || cp == 0xFFFFFFFF ? ' ' : UnicodeToCp437(cp);
  int fg = TextColor(screen_, cell.fg, 7, 16);
  int bg = TextColor(screen_, cell.bg, 0, 8);
  // Bold brightens the foreground before the swap. Bold red on black in reverse goes from 4 to 12,
  // becomes the background, and the mask below brings it back to 4: black on red.
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  out.fg = fg;
  out.bg = bg & 7;
  return out;
}

void InterpreterScreen::Draw(Framebuffer& fb) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = CellAt(row, column);
      fb.SetTextCell(row, column, cell.code, cell.fg, cell.bg);
    }
  }
  fb.SetTextCursor(cursor_row_, cursor_column_, cursor_visible_);
  changed_ = false;
}

}  // namespace pentoro
