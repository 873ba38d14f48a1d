// The terminal back end: picture, keys and mouse, resizes, sound and the direct shell.
#include "platform/terminal/TerminalBackend.h"

#include <chafa.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/devices/LocalTime.h"
#include "platform/host/ProcessSession.h"
#include "platform/host/StopSignals.h"
#include "platform/machine/Console.h"
#include "platform/machine/ExitStatus.h"
#include "platform/realtime/SpeakerDevice.h"

extern char** environ;

namespace pentoro {

namespace {

// How long the terminal gets to answer the device attributes query.
constexpr double kAttributesTimeoutSeconds = 0.5;

// Writing faster than 60 frames a second buys nothing on any terminal. The speaker device
// renders ahead: a tone that follows the one sounding is queued behind it.
constexpr RealTimeBackend::Pacing kPacing{.min_frame_seconds = 1.0 / 60.0, .tones_ahead = true};

const char* TermOrXterm() {
  const char* term = std::getenv("TERM");
  return term && *term ? term : "xterm";
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

std::unique_ptr<Backend> CreateTerminalBackend(const TerminalOptions& options,
                                               std::string& reason) {
  if (!TerminalSession::Usable(reason)) return nullptr;
  const char* term = std::getenv("TERM");
  if (!TerminalAddressesCursor(term)) {
    reason = "the terminal (TERM=" + std::string(term) +
             ") cannot show the game: it cannot move its cursor";
    return nullptr;
  }
  return std::make_unique<TerminalBackend>(options);
}

TerminalBackend::TerminalBackend(const TerminalOptions& options)
    : RealTimeBackend(kPacing, LocalTimeOfDay(std::chrono::system_clock::now())),
      options_(options),
      input_(TermOrXterm(), LocaleTakesUtf8()),
      picture_(
          std::make_unique<TerminalPicture>(options.mode.value_or(PictureMode::kSymbols), true)),
      layout_(TerminalSize{}) {}

TerminalBackend::~TerminalBackend() {
  speaker_.reset();
  session_.Leave();
}

void TerminalBackend::Start(Console& pc) {
  started_ = true;
  session_.Enter();
  // Without a mouse the terminal keeps its own use of it (selecting text). GNU screen (the
  // innermost multiplexer when STY is set and TMUX is not) holds a lone Esc while the
  // application takes mouse reports, until the next key comes and makes it Alt+that key:
  // there the keys, Esc among them, come before the mouse.
  if (!pc.Config().mouse || (Set("STY") && !Set("TMUX")))
    TerminalSession::Write("\x1b[?1006l\x1b[?1002l\x1b[?1000l");
  ColourDepth colours = ColourDepth::kTrue;
  const PictureMode mode = Detect(colours);
  utf8_ = LocaleTakesUtf8();
  picture_ = std::make_unique<TerminalPicture>(mode, colours, utf8_,
                                               TerminalHasQuadrants(std::getenv("TERM")));
  TerminalSession::SetKittyImages(mode == PictureMode::kKitty);
  // Over SSH a local audio device would sound on the server, not where the player sits.
  if (!Set("SSH_CONNECTION") && !Set("SSH_CLIENT") && !Set("SSH_TTY")) {
    std::string no_sound;
    speaker_ = SpeakerDevice::Open(no_sound);
  }
  CheckSize();
  PresentAgain();
}

PictureMode TerminalBackend::Detect(ColourDepth& colours) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  const char* colorterm = std::getenv("COLORTERM");
  const bool truecolor = (colorterm && (std::strcmp(colorterm, "truecolor") == 0 ||
                                        std::strcmp(colorterm, "24bit") == 0)) ||
                         chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
  colours = truecolor
                ? ColourDepth::kTrue
                : IndexedDepth(std::getenv("TERM"),
                               chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256));
  // A terminal without colours (a VT100) gets the text grid in normal and reverse video.
  if (!truecolor && !TerminalHasColours(std::getenv("TERM"))) colours = ColourDepth::kNone;
  std::optional<PictureMode> found = options_.mode;
  if (!found) {
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
      found = PictureMode::kKitty;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
      found = PictureMode::kIterm;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
      found = PictureMode::kSixel;
  }
  chafa_term_info_unref(info);
  // Terminals the database does not know say whether they draw sixels in their device
  // attributes (4 among the answer's numbers); a multiplexer in between answers for itself.
  // Pixels need the cell's size: asked for (CSI 16 t) when the terminal's size has none. The
  // attributes' answer comes last, so it ends the wait for both.
  const bool ask_attributes = !found && !Set("TMUX") && !Set("STY");
  std::string query;
  if ((ask_attributes ||
       (found && *found != PictureMode::kSymbols && *found != PictureMode::kSextants)) &&
      session_.Size().width_px == 0)
    query += "\x1b[16t";
  if (ask_attributes || !query.empty()) query += "\x1b[c";
  if (!query.empty()) {
    TerminalSession::Write(query);
    const double end = Seconds() + kAttributesTimeoutSeconds;
    while (!attributes_answered_ && StopSignal() == 0 && Seconds() < end) {
      Sleep(end);
      ReadInput(nullptr);
    }
    if (ask_attributes && attributes_sixel_) found = PictureMode::kSixel;
  }
  return found.value_or(PictureMode::kSymbols);
}

void TerminalBackend::CheckEnd() { EndRunIfStopped(*this); }

void TerminalBackend::BeginCall(Console& pc) {
  if (!started_) Start(pc);
}

void TerminalBackend::TakeEvents(Console& pc) {
  CheckEnd();
  TakeInput(pc);
  CheckSize();
}

void TerminalBackend::SleepUntil(Console& pc, double t) {
  (void)pc;
  Sleep(t);
}

bool TerminalBackend::PlayTone(double freq_hz, double duration_seconds) {
  if (!speaker_) return false;
  speaker_->Start(freq_hz, duration_seconds);
  return true;
}

void TerminalBackend::Sleep(double t) {
  double wake = t;
  if (input_.WaitEndsAt() >= 0) wake = std::min(wake, input_.WaitEndsAt());
  int timeout_ms = -1;  // +infinity: until input or a signal
  if (std::isfinite(wake)) {
    const double remaining = wake - Seconds();
    if (remaining <= 0) return;
    timeout_ms = static_cast<int>(std::min(std::ceil(remaining * 1000.0), 1e9));
  }
  // The stop signals' descriptor stays readable once one came in: the game ends at its next
  // platform call.
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                   {session_.WakeDescriptor(), POLLIN, 0},
                   {StopSignalFd(), POLLIN, 0}};
  poll(fds, 3, timeout_ms);
  if (fds[1].revents & POLLIN) session_.Drain();
}

void TerminalBackend::TakeInput(Console& pc) {
  for (const KeyEvent& key : typed_ahead_) Deliver(pc, key);
  typed_ahead_.clear();
  ReadInput(&pc);
}

void TerminalBackend::ReadInput(Console* pc) {
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  while (poll(&fd, 1, 0) > 0) {
    if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) break;
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
    // End of input, or the terminal is gone: the game ends as when the window is closed.
    if (n <= 0) throw RunEnd{kExitNormal};
    input_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (n < static_cast<ssize_t>(sizeof buffer)) break;
  }
  std::vector<TerminalInputEvent> events;
  input_.Take(Seconds(), events);
  for (const TerminalInputEvent& event : events) HandleEvent(pc, event);
}

void TerminalBackend::HandleEvent(Console* pc, const TerminalInputEvent& event) {
  switch (event.kind) {
    case TerminalInputEvent::Kind::kAttributes:
      attributes_answered_ = true;
      if (event.sixel) attributes_sixel_ = true;
      return;
    case TerminalInputEvent::Kind::kCellSize:
      cell_width_px_ = event.cell_width_px;
      cell_height_px_ = event.cell_height_px;
      return;
    case TerminalInputEvent::Kind::kPointer: {
      if (!pc) return;
      pointer_known_ = true;
      pointer_column_ = event.column;
      pointer_row_ = event.row;
      const int bit = event.button;
      if (event.action == TerminalInputEvent::Action::kPress && bit) {
        PointerPressed(bit);
      } else if (event.action == TerminalInputEvent::Action::kRelease) {
        // Some terminals say which button was released, some do not.
        Buttons().Release(bit ? bit : ~0);
      }
      return;
    }
    case TerminalInputEvent::Kind::kKey:
      // Keys typed while the terminal is being asked what it can do wait for the game.
      if (!pc)
        typed_ahead_.push_back(event.key);
      else
        Deliver(*pc, event.key);
      return;
  }
}

std::optional<ModePoint> TerminalBackend::PointerAt(const Framebuffer& fb) {
  if (!pointer_known_) return std::nullopt;
  ModePoint at;
  layout_.CellToMode(pointer_column_, pointer_row_, fb.Width(), fb.Height(), at.x, at.y);
  return at;
}

TerminalSize TerminalBackend::CurrentSize() const {
  TerminalSize size = session_.Size();
  if (size.width_px == 0 && cell_width_px_ > 0) {
    size.width_px = size.columns * cell_width_px_;
    size.height_px = size.rows * cell_height_px_;
  }
  return size;
}

void TerminalBackend::CheckSize() {
  if (session_.StopIfAsked()) {
    picture_->Invalidate();
    PresentAgain();
    hint_lost_ = true;
  }
  if (!session_.Resized() && layout_.Columns() > 0) return;
  layout_ = picture_->LayoutFor(CurrentSize());
  if (layout_.TooSmall()) WaitForSize();
  picture_->SetLayout(layout_);
  PresentAgain();
  // The hint moves with the picture, or between its line and the title.
  hint_lost_ = true;
}

void TerminalBackend::WaitForSize() {
  // The game waits, showing one line, until the terminal is large enough again.
  while (layout_.TooSmall()) {
    const std::string request =
        "Please enlarge the terminal to at least " + std::to_string(TerminalLayout::kMinColumns) +
        "x" + std::to_string(TerminalLayout::kMinRows) + " (it is " +
        std::to_string(layout_.Columns()) + "x" + std::to_string(layout_.Rows()) + ")";
    const std::size_t width = static_cast<std::size_t>(std::max(1, layout_.Columns()));
    TerminalSession::Write("\x1b[0m\x1b[2J\x1b[H" + request.substr(0, width));
    while (!session_.Resized()) {
      Sleep(std::numeric_limits<double>::infinity());
      CheckEnd();
      ReadInput(nullptr);
    }
    layout_ = picture_->LayoutFor(CurrentSize());
  }
}

void TerminalBackend::Present(Console& pc) {
  out_.clear();
  picture_->Update(pc.Display(), out_);
  // A terminal that went away ends the game at its next input read.
  if (!out_.empty()) TerminalSession::Write(out_);
  // A whole new picture began by clearing the screen, the hint's line with it.
  if (hint_lost_) {
    hint_lost_ = false;
    if (!hint_.empty()) WriteHint();
  }
}

void TerminalBackend::ShowHint(const std::string& text) {
  hint_ = text;
  WriteHint();
}

int TerminalBackend::HintRow() const {
  const int below = layout_.Top() + layout_.Height();
  return below < layout_.Rows() ? below : -1;
}

void TerminalBackend::WriteHint() {
  const int row = HintRow();
  std::string out;
  if (row >= 0) {
    // From the picture's left edge, cut to its width; ASCII alone where the locale says so.
    out = "\x1b[0m\x1b[" + std::to_string(row + 1) + ";" + std::to_string(layout_.Left() + 1) +
          "H\x1b[K";
    int shown = 0;
    for (std::size_t i = 0; i < hint_.size() && shown < layout_.Width(); ++i) {
      const auto byte = static_cast<unsigned char>(hint_[i]);
      if (byte >= 0x80 && byte < 0xC0) {
        if (utf8_) out += hint_[i];  // the rest of a character already counted
        continue;
      }
      out += byte < 0x80 || utf8_ ? hint_[i] : '?';
      ++shown;
    }
  }
  const std::string title = hint_.empty() || row >= 0 ? kTitle : std::string(kTitle) + ": " + hint_;
  TerminalSession::Write(out + "\x1b]2;" + title + "\x07");
}

std::optional<bool> TerminalBackend::RunCommandInterpreterHere(Console& pc,
                                                               const std::string& program) {
  if (!started_) Start(pc);
  // The player's own terminal as it was, with what the game printed on its text screen.
  session_.Leave();
  std::string text = pc.Display().TextDump();
  std::string shown;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    shown += line + "\n";
    start = end + 1;
  }
  while (shown.size() >= 2 && shown.ends_with("\n\n")) shown.pop_back();
  if (!utf8_) {
    // A locale of single bytes: each character beyond ASCII stands as a '?'.
    std::string ascii;
    for (char c : shown) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80)
        ascii += c;
      else if (byte >= 0xC0)
        ascii += '?';
    }
    shown = std::move(ascii);
  }
  if (shown == "\n") shown.clear();
  TerminalSession::Write(shown);

  // The interpreter gets a process group of its own in the terminal's foreground, so that
  // Ctrl+C and Ctrl+Z there reach it and not the game; the game waits for it to end. The
  // jobs it leaves behind are ended then, as where it has a session of its own: as this
  // process's descendants (orphans are adopted) outside the game's own process group.
  AdoptOrphans();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  SpawnWithDefaultSignals(attributes, POSIX_SPAWN_SETPGROUP);
  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = -1;
  const int result = program.find('/') == std::string::npos
                         ? posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ)
                         : posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result == 0) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &previous);
    const pid_t game_group = tcgetpgrp(STDIN_FILENO);
    tcsetpgrp(STDIN_FILENO, pid);
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WUNTRACED);
      if (done == pid && WIFSTOPPED(status)) {
        // Stopped with nobody to resume it: it goes on.
        kill(-pid, SIGCONT);
        continue;
      }
      if (done == pid || (done < 0 && errno != EINTR)) break;
      if (StopSignal() != 0) {
        // The game is ending: the interpreter and its jobs go with it, as when a terminal
        // hangs up (the interpreter is reaped there).
        EndSessionDescendants(getpgrp());
        break;
      }
    }
    EndSessionDescendants(getpgrp());
    if (game_group > 0) tcsetpgrp(STDIN_FILENO, game_group);
    sigaction(SIGTTOU, &previous, nullptr);
  }
  session_.Enter();
  picture_->Invalidate();
  PresentAgain();
  hint_lost_ = true;
  // The terminal may have been resized meanwhile.
  layout_ = picture_->LayoutFor(CurrentSize());
  if (layout_.TooSmall()) WaitForSize();
  picture_->SetLayout(layout_);
  CheckEnd();
  return result == 0;
}

}  // namespace pentoro
