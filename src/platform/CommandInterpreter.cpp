// The command interpreter on a pseudo-terminal, its screen kept by libvterm.
#include "platform/CommandInterpreter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Framebuffer.h"
#include "platform/ProcessSession.h"
#include "platform/StopSignals.h"

// Runs a program behind a pseudo-terminal and keeps what it prints as an 80x25 picture. Start
// opens the terminal and the process; after that the caller drives everything by calling Service,
// which moves output into libvterm, whose callbacks record the cursor and that something changed,
// until Draw copies the cells out. Keys go the other way: they become bytes, as do libvterm's
// answers to the program, and both pass through Send into one queue that Flush empties as far as
// the terminal accepts. Nothing here blocks on the terminal except the wait in Service.
extern char** environ;

namespace pentoro {

namespace {

// What libvterm emulates, for the programs that look the terminal up.
constexpr const char* kTerm = "TERM=xterm-256color";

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

// Gives the character that goes with an Alt scan code, or 0 when there is none. The letter rows
// are indexed from their first code, so 30 gives 'a' and 44 gives 'z'. Letters come out in lower
// case even if Shift is held too.
char AltLetter(int scan_code) {
  if (scan_code >= 16 && scan_code < 16 + static_cast<int>(kScanRowQ.size()))
    return kScanRowQ[static_cast<std::size_t>(scan_code - 16)];
  if (scan_code >= 30 && scan_code < 30 + static_cast<int>(kScanRowA.size()))
    return kScanRowA[static_cast<std::size_t>(scan_code - 30)];
  if (scan_code >= 44 && scan_code < 44 + static_cast<int>(kScanRowZ.size()))
    return kScanRowZ[static_cast<std::size_t>(scan_code - 44)];
  // The digit row: 120 gives '1' and 128 gives '9'. Zero follows nine on the keyboard, so 129
  // needs a line of its own.
  if (scan_code >= 120 && scan_code <= 128) return static_cast<char>('1' + scan_code - 120);
  if (scan_code == 129) return '0';
  if (scan_code == scan::kSpace) return ' ';
  return 0;
}

// VTERM_KEY_NONE tells TypeKey that the code is no cursor, editing or function key, and it then
// tries AltLetter.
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
  // F1 to F10 have consecutive codes, so the offset from F1 gives the number; F11 and F12 lie
  // outside that run and are handled in the switch.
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
  // `count` also says which side is meant: 16 is a foreground, 8 a background. Call it with no
  // other value, or default colours are not recognised.
  if ((count == 16 && VTERM_COLOR_IS_DEFAULT_FG(&color)) ||
      (count == 8 && VTERM_COLOR_IS_DEFAULT_BG(&color)))
    return fallback;
  // The sixteen basic colours are mapped by number, not by distance, so that they hit the palette
  // exactly. Index 9, bright red, has low bits 1, which map to 4, plus 8 makes 12; as a background
  // it is cut to 4.
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) {
    const int idx = color.indexed.idx;
    const int text = kAnsiToText[static_cast<std::size_t>(idx & 7)] + (idx >= 8 ? 8 : 0);
    return count == 8 ? text & 7 : text;
  }
  // Converts in place, which is why `color` is taken by value. Indexes from 16 up and true RGB
  // colours arrive here.
  vterm_screen_convert_color_to_rgb(screen, &color);
  return NearestTextColor(color.rgb.red, color.rgb.green, color.rgb.blue, count);
}

// The check for '=' keeps TERM from matching TERMINFO. It reads within the entry, because strncmp
// has already found that many equal characters.
bool HasName(const char* entry, std::string_view name) {
  return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// This process's environment with TERM set for the terminal; LINES and COLUMNS are left out,
// so that programs take the size from the terminal itself.
std::vector<std::string> InterpreterEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (HasName(*e, "TERM") || HasName(*e, "LINES") || HasName(*e, "COLUMNS")) continue;
    env.emplace_back(*e);
  }
  // Added after the inherited TERM was dropped, so the list does not carry two values for it.
  env.emplace_back(kTerm);
  return env;
}

}  // namespace

std::string ChooseCommandInterpreter(const char* comspec, const char* shell) {
  if (comspec && *comspec) return comspec;
  if (shell && *shell) return shell;
  return "/bin/sh";
}

// getenv gives null for a variable that is not set, which the other overload treats like an empty
// one.
std::string ChooseCommandInterpreter() {
  return ChooseCommandInterpreter(std::getenv("COMSPEC"), std::getenv("SHELL"));
}

// Takes the smallest squared distance over red, green and blue. Pure red (255, 0, 0) is 85 away
// from 0xAA0000, squared 7225, and twice that from 0xFF5555, so the answer is 4, not 12. On a tie
// the lower number wins, as the comparison is strict.
int NearestTextColor(int red, int green, int blue, int count) {
  int best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (int i = 0; i < count && i < 16; ++i) {
    const std::uint32_t rgb = kTextPalette[static_cast<std::size_t>(i)];
    const long dr = red - static_cast<long>(rgb >> 16);
    const long dg = green - static_cast<long>((rgb >> 8) & 0xFF);
    const long db = blue - static_cast<long>(rgb & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// ---- the screen

struct TerminalCallbacks {
  static TerminalScreen& Of(void* user) { return *static_cast<TerminalScreen*>(user); }
  static int Damage(VTermRect, void* user) {
    Of(user).changed_ = true;
    return 1;
  }
  static int MoveRect(VTermRect, VTermRect, void* user) {
    Of(user).changed_ = true;
    return 1;
  }
  // libvterm counts rows and columns from 0, this class from 1: its position (0, 0) is stored as
  // 1, 1.
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    TerminalScreen& t = Of(user);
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
    TerminalScreen& t = Of(user);
    if (t.output_) t.output_(std::string_view(bytes, length));
  }
};

// libvterm keeps a pointer to this table, so it must outlive each screen. The null entries include
// the scrollback hooks: lines that scroll off the top are not kept.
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

// libvterm is given `this` for its callbacks, so the object must stay at its address. The
// callbacks and the alternate screen are set up before the reset, which has to come before the
// screen is used. With the alternate screen, a full-screen program gives the earlier text back
// when it leaves.
TerminalScreen::TerminalScreen(Output output) : output_(std::move(output)) {
  vt_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &TerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the terminal and is freed with it.
TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

// Builds the picture as terminal output and feeds it to Write. Each line is placed by its row
// number instead of a line feed, so a full 80-column line or the 25th row cannot scroll the text.
// Blank lines send nothing, which relies on the screen still being empty. Lines after the 25th are
// ignored.
void TerminalScreen::Seed(std::string_view utf8_lines, int cursor_row, int cursor_column) {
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
  text += "\x1b[" + std::to_string(cursor_row) + ";" + std::to_string(cursor_column) + "H";
  Write(text);
}

void TerminalScreen::Write(std::string_view program_output) {
  vterm_input_write(vt_, program_output.data(), program_output.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalScreen::TypeKey(const KeyEvent& key, char erase) {
  const std::string& t = key.text;
  if (t.empty()) return;
  const VTermModifier mod = Modifiers(key.flags);
  if (t.size() == 2 && t[0] == '\0') {
    // Through unsigned char, since codes such as 129 (Alt+0) would be negative where char is
    // signed.
    const int code = static_cast<unsigned char>(t[1]);
    if (code == 15) {  // Shift+Tab
      vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_SHIFT);
    } else if (const VTermKey k = ExtendedTerminalKey(code); k != VTERM_KEY_NONE) {
      vterm_keyboard_key(vt_, k, mod);
    } else if (const char letter = AltLetter(code)) {
      // With the Alt modifier libvterm sends ESC before the character, so Alt+A arrives as ESC and
      // 'a'.
      vterm_keyboard_unichar(vt_, static_cast<unsigned char>(letter), VTERM_MOD_ALT);
    }
    return;
  }
  const auto first = static_cast<unsigned char>(t[0]);
  std::string bytes;
  switch (first) {
    case '\r':
      // Held modifiers are left out, because libvterm may encode a modified Enter as a longer
      // sequence that many programs do not know.
      vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      return;
    case '\x1b':
      vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
      return;
    case '\b':
      // The Backspace key erases; Ctrl+H is the control character itself.
      bytes = (key.flags & keyflag::kCtrl) ? '\b' : erase;
      break;
    // Control characters go out unchanged: Ctrl+C is byte 3, and the terminal's line settings
    // decide whether it becomes a signal.
    default:
      if (first < 0x80)
        bytes = std::string(1, static_cast<char>(first));
      else
        bytes = Cp437ToUtf8(first, false);
      break;
  }
  if (output_) output_(bytes);
}

TerminalScreen::Cell TerminalScreen::CellAt(int row, int column) const {
  Cell out;
  VTermScreenCell cell{};
  // Outside the screen libvterm returns 0 and the caller gets the default blank cell.
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return out;
  const char32_t cp = cell.chars[0];
  // 0 is an empty cell and 0xFFFFFFFF the right half of a wide character; both show as a space.
  // Combining marks after the first code point are dropped.
  out.code = cp == 0 || cp == 0xFFFFFFFF ? ' ' : UnicodeToCp437(cp);
  int fg = TextColor(screen_, cell.fg, 7, 16);
  int bg = TextColor(screen_, cell.bg, 0, 8);
  // Bold is shown as the bright colour and must be applied before the swap. Bold reversed grey on
  // black goes from 15 on 0 to 0 on 15, and the mask below makes the background 7.
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  out.fg = fg;
  out.bg = bg & 7;
  return out;
}

void TerminalScreen::Draw(Framebuffer& fb) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell cell = CellAt(row, column);
      fb.SetTextCell(row, column, cell.code, cell.fg, cell.bg);
    }
  }
  fb.SetTextCursor(cursor_row_, cursor_column_, cursor_visible_);
  changed_ = false;
}

// ---- the process

std::unique_ptr<CommandInterpreter> CommandInterpreter::Start(const std::string& program,
                                                              std::string& error) {
  const auto fail = [&](const std::string& what, int number) {
    error = what + ": " + std::strerror(number);
    return nullptr;
  };
  // O_NOCTTY keeps this terminal from becoming the game's own controlling terminal. O_CLOEXEC
  // keeps the master out of started programs; a copy held there would stop our close from hanging
  // the terminal up.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("no pseudo-terminal", errno);
  char slave[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slave, sizeof slave)) {
    // Saved first, as close may change errno.
    const int number = errno;
    close(master);
    return fail("no pseudo-terminal", number);
  }
  // Set before the program starts, so that its first size query already finds 80x25. The pixel
  // size makes a cell 8 by 14.
  winsize size{};
  size.ws_row = TerminalScreen::kRows;
  size.ws_col = TerminalScreen::kColumns;
  size.ws_xpixel = 640;
  size.ws_ypixel = 350;
  ioctl(master, TIOCSWINSZ, &size);
  if (termios line{}; tcgetattr(master, &line) == 0) {
    line.c_iflag |= IUTF8;  // the terminal speaks UTF-8, so erasing takes whole characters
    tcsetattr(master, TCSANOW, &line);
  }
  // ReadAvailable and Flush depend on this: they stop at EAGAIN where they would otherwise block
  // the game.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  std::unique_ptr<ProcessSession> session =
      ProcessSession::Start(program, slave, InterpreterEnvironment(), error);
  if (!session) {
    close(master);
    return nullptr;
  }
  return std::unique_ptr<CommandInterpreter>(new CommandInterpreter(std::move(session), master));
}

// `screen_` is declared last, so the queue and descriptor that Send uses exist before the screen
// and are destroyed after it.
CommandInterpreter::CommandInterpreter(std::unique_ptr<ProcessSession> session, int master)
    : session_(std::move(session)),
      master_(master),
      screen_([this](std::string_view bytes) { Send(bytes); }) {}

// After a normal end Service has already ended the session and only the master is left to close.
// HangUp sets it to -1, so it is not closed twice.
CommandInterpreter::~CommandInterpreter() {
  if (!exited_) HangUp();
  if (master_ >= 0) close(master_);
}

int CommandInterpreter::Session() const { return session_->Leader(); }

void CommandInterpreter::HangUp() {
  // As a terminal that goes away: the session's processes are hung up, then killed if they
  // linger; all of them that are the game's children are reaped.
  close(master_);
  master_ = -1;
  session_->End();
  exited_ = true;
}

void CommandInterpreter::Send(std::string_view bytes) {
  unsent_.append(bytes);
  Flush();
}

// Writes from the front of the queue and keeps what was not taken: if 4 of 10 bytes go through,
// the other 6 stay in order. On EAGAIN they wait for Service, which then polls for room.
void CommandInterpreter::Flush() {
  while (!unsent_.empty() && master_ >= 0) {
    const ssize_t n = write(master_, unsent_.data(), unsent_.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) unsent_.clear();  // nobody reads the terminal any more
      return;
    }
    unsent_.erase(0, static_cast<std::size_t>(n));
  }
}

// The erase byte is looked up for each key, because the program may change it while running. DEL
// is used if the settings cannot be read or erase is disabled.
void CommandInterpreter::TypeKey(const KeyEvent& key) {
  char erase = '\x7f';
  if (termios line{}; tcgetattr(master_, &line) == 0 && line.c_cc[VERASE] != _POSIX_VDISABLE)
    erase = static_cast<char>(line.c_cc[VERASE]);
  screen_.TypeKey(key, erase);
}

bool CommandInterpreter::ReadAvailable() {
  bool got = false;
  char buffer[8192];
  // At most 16 reads of 8192 bytes, 131072 in all, so a program that prints without pause cannot
  // keep Service from returning.
  for (int chunk = 0; chunk < 16; ++chunk) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      screen_.Write(std::string_view(buffer, static_cast<std::size_t>(n)));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno != EAGAIN)) hung_up_ = true;  // EIO: no slave side open
    break;
  }
  return got;
}

bool CommandInterpreter::Service(double timeout_seconds) {
  if (exited_) return false;
  Flush();
  // Rounded up, so that a wait of 0.0004 seconds becomes 1 ms and not a poll that returns at once.
  // Negative times count as 0.
  const int timeout_ms = static_cast<int>(std::ceil(std::max(0.0, timeout_seconds) * 1000.0));
  // The terminal (unless no process holds it open any more) and the stop signals' pipe.
  pollfd fds[2] = {
      {hung_up_ ? -1 : master_, static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0},
      {StopSignalFd(), POLLIN, 0},
  };
  // Without the poll both revents stay 0. POLLOUT is asked for only while input is queued, since a
  // terminal with room would otherwise end each wait immediately. A descriptor of -1 is skipped by
  // poll, which leaves a plain timed wait.
  if (!StopSignal()) poll(fds, 2, timeout_ms);
  bool got = false;
  const short revents = hung_up_ ? 0 : fds[0].revents;
  // A hang-up must be read as well: the failing read sets `hung_up_`, and until then poll would
  // report it again without waiting.
  if (revents & (POLLIN | POLLHUP | POLLERR)) got = ReadAvailable();
  if (revents & POLLOUT) Flush();
  // Checked after the poll whatever it reported, as the leader can end while other processes keep
  // the terminal open. The read stands before `got` in the expression so that it is not skipped
  // when output already came.
  if (session_->LeaderEnded()) {
    // What it printed last is still in the terminal; then whatever it left running is ended.
    if (!hung_up_) got = ReadAvailable() || got;
    session_->End();
    // Later calls return at once, and the destructor does not end the session again.
    exited_ = true;
  }
  return got;
}

}  // namespace pentoro
