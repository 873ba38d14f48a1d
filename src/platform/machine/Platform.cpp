// The emulated PC's services: display, pointer, keyboard and traps, clock, speaker, files.
#include "platform/machine/Platform.h"

#include "platform/host/StopSignals.h"
#include "platform/interpreter/CommandInterpreter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>

namespace pentoro {

namespace {

constexpr double kSecondsPerDay = 86400.0;

std::uint64_t EntropySeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Platform::Platform(Backend& backend, const Fonts& fonts, const MachineConfig& config)
    : backend_(backend),
      fb_(fonts),
      config_(config),
      random_(config.seed ? *config.seed : EntropySeed()) {}

// ---- display adapter

int Platform::ProbeVideoMode(int bios_mode) {
  // The probe sets the mode and reads it back; on the emulated adapters only the answer
  // matters, and the display is left in the mode it was in.
  switch (config_.adapter) {
    case Adapter::kEga:
      return bios_mode == 6 || bios_mode == 13 ? -1 : 0;
    case Adapter::kCga:
      return bios_mode == 6 ? -1 : 0;
    case Adapter::kMda:
      return 0;
  }
  return 0;
}

void Platform::Screen(int mode, int draw_page, int shown_page) {
  fb_.SetMode(mode, draw_page, shown_page);
  backend_.ModeSelected(fb_.Mode(), fb_.DrawPage(), fb_.ShownPage());
}

// ---- mouse driver

MouseResetResult Platform::MouseReset() {
  MouseHide();
  if (!config_.mouse) return {};
  return {-1, 2};
}

void Platform::MouseShow() {
  if (!config_.mouse || pointer_shown_) return;
  pointer_shown_ = true;
  backend_.PointerVisibility(true);
}

void Platform::MouseHide() {
  if (!config_.mouse || !pointer_shown_) return;
  pointer_shown_ = false;
  backend_.PointerVisibility(false);
}

PointerState Platform::MouseState() {
  Poll(PollKind::kPointerRead);
  if (!config_.mouse) return {};
  // The recording has a click where the game sees a button go down, so that a click the
  // game never read is left out and one it read late is replayed where it took effect. Any
  // button counts as a click to the game; the script has one kind.
  if (recorder_ && pointer_.buttons != 0 && read_buttons_ == 0)
    recorder_->Click(pointer_.x, pointer_.y, backend_.Seconds());
  read_buttons_ = pointer_.buttons;
  return pointer_;
}

void Platform::SetPointer(int x, int y, int buttons) {
  pointer_.x = x;
  pointer_.y = y;
  pointer_.buttons = buttons;
}

// ---- keyboard and traps

void Platform::DefineUserKey(int key_number, int flag_byte, int scan_code) {
  if (key_number < 1 || key_number >= kKeyTrapCount) return;
  traps_[key_number].flag_byte = flag_byte;
  traps_[key_number].scan_code = scan_code;
  ++traps_version_;
}

void Platform::OnKeyTrap(int key_number, std::function<void()> handler) {
  if (key_number < 1 || key_number >= kKeyTrapCount) return;
  traps_[key_number].handler = std::move(handler);
  ++traps_version_;
}

void Platform::EnableKeyTrap(int key_number) {
  if (key_number < 1 || key_number >= kKeyTrapCount) return;
  traps_[key_number].enabled = true;
  ++traps_version_;
}

int Platform::MatchTrap(const KeyEvent& key) const {
  if (interpreter_ || traps_held_) return 0;
  // Function keys F1..F10 are trap numbers 1..10 whatever the shift state.
  if (key.text.size() == 2 && key.text[0] == '\0') {
    const int code = static_cast<unsigned char>(key.text[1]);
    if (code >= scan::kF1 && code <= scan::kF10) {
      const int n = code - scan::kF1 + 1;
      if (traps_[n].enabled && traps_[n].handler) return n;
    }
  }
  for (int n = 15; n <= 25; ++n) {
    const KeyTrap& trap = traps_[n];
    // Asked at every poll while a key waits in a script: the cheap comparison first.
    if (trap.scan_code == key.scan && trap.enabled && trap.flag_byte == (key.flags & 0xFF) &&
        trap.handler)
      return n;
  }
  return 0;
}

bool Platform::WouldTrap(const KeyEvent& key) const { return MatchTrap(key) != 0; }

void Platform::PressKey(const KeyEvent& key) {
  if (interpreter_) {
    if (key.text.empty()) return;
    interpreter_->TypeKey(key);
    ++keys_typed_;
    KeyReachedGame(key);
    return;
  }
  if (const int n = MatchTrap(key)) {
    pending_traps_.push_back(n);
    KeyReachedGame(key);
    return;
  }
  if (key.text.empty()) return;
  if (static_cast<int>(keys_.size()) >= kKeyBufferSize) return;  // the BIOS buffer is full
  keys_.push_back(key.text);
  KeyReachedGame(key);
}

void Platform::KeyReachedGame(const KeyEvent& key) {
  if (!recorder_) return;
  // A replayed <Alt+Space> is plain Alt: with Shift or Ctrl as well it would trap where this
  // key did not, so such a key is left out.
  const int shifts = keyflag::kLeftShift | keyflag::kRightShift | keyflag::kCtrl;
  if (key.text == ExtendedKey(scan::kSpace) && (key.flags & shifts) != 0) return;
  recorder_->Key(key, backend_.Seconds());
}

void Platform::CheckTraps() {
  // A handler's own key stays pending while it runs; the others may interrupt it.
  for (std::size_t i = 0; i < pending_traps_.size();) {
    const int n = pending_traps_[i];
    if (traps_[n].running) {
      ++i;
      continue;
    }
    pending_traps_.erase(pending_traps_.begin() + static_cast<std::ptrdiff_t>(i));
    traps_[n].running = true;
    try {
      traps_[n].handler();
    } catch (...) {
      traps_[n].running = false;
      throw;
    }
    traps_[n].running = false;
    i = 0;
  }
}

void EndRunIfStopped(const Backend& backend) {
  if (const int signal_number = StopSignal()) throw RunEnd{backend.StopStatus(signal_number)};
}

void Platform::EndIfStopped() { EndRunIfStopped(backend_); }

void Platform::Poll(PollKind kind) {
  EndIfStopped();
  backend_.Pump(*this, kind);
  if (!pending_traps_.empty()) CheckTraps();
}

std::string Platform::InKey() {
  Poll(PollKind::kKeyRead);
  if (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    backend_.KeyTaken(*this);
    return key;
  }
  // A wait that reads the clock between its key reads may have something due at the next
  // tick; one that reads keys alone has nothing due until the next input.
  double next_tick = std::numeric_limits<double>::infinity();
  if (clock_read_since_empty_key_read_) {
    const double tick = std::floor(TimeOfDay() / kTickSeconds);
    next_tick = backend_.Seconds() + ((tick + 1) * kTickSeconds - TimeOfDay());
  }
  clock_read_since_empty_key_read_ = false;
  backend_.NothingNew(*this, PollKind::kKeyRead, next_tick);
  return {};
}

// ---- time of day

double Platform::TimeOfDay() {
  // fmod gives back a value already within the day unchanged; the clock is read at every
  // poll, so that common case skips it.
  const double t = backend_.StartTimeOfDay() + backend_.Seconds();
  return t >= 0 && t < kSecondsPerDay ? t : std::fmod(t, kSecondsPerDay);
}

namespace {

// The timer tick a time of day lies in. The clock is read at every poll: for the times of day
// it gives (never negative) truncation is floor, without the library call.
long long TickOf(double time_of_day) {
  const double ticks = time_of_day / Machine::kTickSeconds;
  return ticks >= 0 ? static_cast<long long>(ticks) : static_cast<long long>(std::floor(ticks));
}

}  // namespace

double Platform::Timer() {
  clock_read_since_empty_key_read_ = true;
  Poll(PollKind::kClockRead);
  const double seconds = backend_.Seconds();
  const double time_of_day = TimeOfDay();
  long long tick = TickOf(time_of_day);
  if (tick == last_clock_tick_) {
    // The game polls the clock in tight loops; nothing changes before the next tick.
    const double next_tick = seconds + (static_cast<double>(tick + 1) * kTickSeconds - time_of_day);
    backend_.NothingNew(*this, PollKind::kClockRead, next_tick);
    // The time of day follows the back end's clock alone: read again only when it moved.
    if (backend_.Seconds() != seconds) tick = TickOf(TimeOfDay());
  }
  last_clock_tick_ = tick;
  return static_cast<double>(tick) * kTickSeconds;
}

void Platform::Randomize() {
  random_.Reseed(std::floor(TimeOfDay() / kTickSeconds) * kTickSeconds);
}

double Platform::Rnd() { return random_.Next(); }

int Platform::ThrownFace(int face) {
  if (const std::optional<int> queued = backend_.QueuedFace()) face = *queued;
  if (recorder_) recorder_->FaceDrawn(face);
  return face;
}

// ---- speaker

void Platform::Sound(double freq_hz, double duration_ticks) {
  Poll(PollKind::kTone);
  const double duration_seconds = std::max(0.0, duration_ticks) * kTickSeconds;
  double start = backend_.Seconds();
  if (speaker_busy_until_ > start) {
    // It starts exactly when the one sounding ends, however late the wait returns, so that
    // a run of tones lasts exactly the sum of their lengths.
    start = speaker_busy_until_;
    backend_.ToneFollows(freq_hz, duration_ticks, duration_seconds);
    backend_.WaitUntil(*this, start);
  }
  speaker_busy_until_ = start + duration_seconds;
  backend_.ToneStarted(freq_hz, duration_ticks, duration_seconds);
}

// ---- command interpreter

bool Platform::RunCommandInterpreter() {
  if (!config_.command_interpreter) return false;
  const std::string program = ChooseCommandInterpreter();
  if (const std::optional<bool> ran = backend_.RunCommandInterpreterHere(*this, program)) {
    if (*ran) backend_.InterpreterStarted(program);
    return *ran;
  }
  std::string error;
  std::unique_ptr<CommandInterpreter> shell = CommandInterpreter::Start(program, error);
  if (!shell) return false;
  backend_.InterpreterStarted(program);
  shell->Screen().Seed(fb_.TextDump(), fb_.CursorRow(), fb_.CursorColumn());

  struct Running {
    Platform& pc;
    ~Running() {
      pc.interpreter_ = nullptr;
      ++pc.traps_version_;
    }
  } running{*this};
  interpreter_ = shell.get();
  ++traps_version_;
  for (const std::string& text : keys_) shell->TypeKey(KeyEvent{text, 0, 0});
  keys_.clear();

  // The loop takes the interpreter's output, shows it, and makes key reads as the back end
  // wants them: the window at every turn (sleeping at most kPollSeconds on its events), the
  // headless run once the output has been quiet for a while, or once a while has passed since
  // the key before if the output goes on, so that each scripted key is typed when the
  // interpreter waits for input and snapshots show what it printed. After a key read that
  // found no key the next one comes kPollSeconds later; in between the loop waits on the
  // interpreter's terminal.
  constexpr double kPollSeconds = 0.01;
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  };
  const double quiet_needed = backend_.InterpreterQuietSeconds();
  const double key_bound = backend_.InterpreterKeySeconds();
  Clock::time_point last_output = Clock::now(), last_key = last_output, waited_from = last_output;
  bool read_empty = false;  // the last key read found no key, at last_empty_read
  Clock::time_point last_empty_read = last_output;
  // Seconds until the next key read is due.
  const auto until_read = [&] {
    double due = quiet_needed - since(last_output);
    if (key_bound > 0) due = std::min(due, key_bound - since(last_key));
    if (read_empty) due = std::max(due, kPollSeconds - since(last_empty_read));
    return std::max(0.0, due);
  };
  const bool blinks = backend_.BlinksTextCursor();
  for (;;) {
    EndIfStopped();
    if (shell->Service(until_read())) last_output = Clock::now();
    if (shell->Screen().Changed()) shell->Screen().Draw(fb_);
    if (blinks) fb_.SetTextCursorBlink(TextCursorBlinkShown(backend_.Seconds()));
    if (shell->Exited()) {
      backend_.InterpreterEnded();
      return true;
    }
    backend_.InterpreterWaited(*this, since(waited_from));
    waited_from = Clock::now();
    if (until_read() > 0) continue;
    keys_typed_ = 0;
    backend_.Pump(*this, PollKind::kKeyRead);
    if (keys_typed_ > 0) {
      backend_.KeyTaken(*this);
      last_output = last_key = Clock::now();
      read_empty = false;
    } else {
      // From before NothingNew, which may sleep (the window waits on its events there).
      read_empty = true;
      last_empty_read = Clock::now();
      double wake = backend_.Seconds() + kPollSeconds;
      if (blinks) wake = std::min(wake, NextTextCursorBlinkChange(backend_.Seconds()));
      backend_.NothingNew(*this, PollKind::kKeyRead, wake);
    }
  }
}

// ---- date and files

std::string Platform::Date() const {
  if (config_.date) return *config_.date;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900);
  return text;
}

std::unique_ptr<RecordFile> Platform::OpenRecordFile(const std::string& path,
                                                     std::size_t record_length, int record_count) {
  auto file = std::make_unique<RecordFile>(path, record_length, record_count);
  if (!file->Error().empty()) ReportProblem("pentoro: " + file->Error());
  return file;
}

std::unique_ptr<RecordFile> Platform::OpenRecordFileForUpdate(const std::string& path,
                                                              std::size_t record_length,
                                                              int record_count) {
  // The back end's hold comes first: the file is read under it.
  std::unique_ptr<FileHold> hold = backend_.HoldSharedFile(path);
  auto file =
      std::make_unique<RecordFile>(path, record_length, record_count, RecordFile::Access::kUpdate);
  if (hold) file->KeepHold(std::move(hold));
  if (!file->Error().empty()) ReportProblem("pentoro: " + file->Error());
  if (const std::string note = file->LockNote(); !note.empty() && !lock_note_said_) {
    ReportProblem("pentoro: " + note);
    lock_note_said_ = true;
  }
  return file;
}

void Platform::ReportProblem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

// ---- recording

bool Platform::Record(const std::string& path, std::string& error) {
  recorder_ = Recorder::Open(path, error);
  return recorder_ != nullptr;
}

bool Platform::EndRecording() {
  if (!recorder_) return true;
  recorder_->Finish(backend_.Seconds());
  const bool ok = !recorder_->Failed();
  recorder_.reset();
  return ok;
}

}  // namespace pentoro
