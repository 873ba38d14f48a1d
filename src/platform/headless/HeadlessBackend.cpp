// The headless back end: the virtual clock, the script's input and the run's outputs.
#include "platform/headless/HeadlessBackend.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/host/OutputFile.h"
#include "platform/machine/Console.h"
#include "platform/machine/ExitStatus.h"
#include "platform/record/ScriptWords.h"

namespace pentoro {

namespace {

constexpr double kClickPressed = 0.050;  // seconds the button reads as down
constexpr double kClickLength = 0.100;   // ... and until the next token may start

// The trace is written in pieces of about this size, as it goes.
constexpr std::size_t kTraceChunkBytes = 64 * 1024;

bool WriteFile(const std::string& path, const std::string& data, std::string& error) {
  if (WriteOutputFile(path, data, error)) return true;
  error = "pentoro: " + error;
  return false;
}

}  // namespace

HeadlessBackend::HeadlessBackend(Script script, HeadlessOptions options)
    : script_(std::move(script)), options_(std::move(options)) {
  if (!options_.trace.empty()) {
    std::string error;
    trace_fd_ = OpenOutputFile(options_.trace, error);
    if (trace_fd_ < 0) {
      std::fprintf(stderr, "pentoro: %s\n", error.c_str());
      output_failed_ = true;
    }
  }
}

HeadlessBackend::~HeadlessBackend() {
  if (trace_fd_ >= 0) ::close(trace_fd_);
}

void HeadlessBackend::Trace(const std::string& event) {
  if (!Tracing()) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f ", now_);
  trace_text_ += seconds + event + "\n";
  if (trace_text_.size() >= kTraceChunkBytes) FlushTrace();
}

void HeadlessBackend::FlushTrace() {
  if (trace_text_.empty()) return;
  const WriteOutcome outcome = WriteWhole(trace_fd_, trace_text_);
  if (outcome != WriteOutcome::kWritten) trace_why_ = WhyNotWritten(outcome);
  trace_text_.clear();
}

const ScriptToken& HeadlessBackend::Next() {
  if (unpacked_index_ != next_) {
    unpacked_ = script_[next_];
    if (unpacked_.kind == ScriptToken::Kind::kKey) unpacked_.key = WithLocks(unpacked_.key);
    unpacked_index_ = next_;
  }
  return unpacked_;
}

bool HeadlessBackend::NextKeyTraps(const Console& pc) {
  const std::uint64_t version = pc.TrapsVersion();
  if (trap_answer_console_ != &pc || trap_answer_index_ != next_ ||
      trap_answer_version_ != version) {
    trap_answer_ = pc.WouldTrap(Next().key);
    trap_answer_console_ = &pc;
    trap_answer_index_ = next_;
    trap_answer_version_ = version;
  }
  return trap_answer_;
}

KeyEvent HeadlessBackend::WithLocks(const KeyEvent& key) const {
  KeyEvent k = key;
  if (caps_lock_) k.flags |= keyflag::kCapsLock;
  if (num_lock_) k.flags |= keyflag::kNumLock;
  return k;
}

void HeadlessBackend::Consume() {
  ++next_;
  last_consumed_ = ScriptTime();
}

bool HeadlessBackend::Blocked() const {
  return click_start_ >= 0 && ScriptTime() < click_start_ + kClickLength;
}

void HeadlessBackend::CheckLimit() {
  // Outside the interpreter the limit is virtual time alone; inside it the real time spent
  // in every session so far counts too, so that a program that never ends still ends the run.
  const double elapsed = now_ + (in_session_ ? interpreter_seconds_ : 0);
  if (elapsed >= options_.max_seconds) throw RunEnd{kTimeLimit};
}

void HeadlessBackend::Activity(Console& pc) {
  (void)pc;
  if (idle_start_) idle_start_ = ScriptTime();
}

void HeadlessBackend::Pump(Console& pc, PollKind kind) {
  CheckLimit();
  if (pc.Display().DrawVersion() != last_draw_version_) {
    last_draw_version_ = pc.Display().DrawVersion();
    Activity(pc);
  }
  if (click_start_ >= 0) {
    const bool down = ScriptTime() < click_start_ + kClickPressed;
    pc.SetPointer(click_x_, click_y_, down ? 1 : 0);
  }
  while (next_ < script_.size() && !Blocked()) {
    const ScriptToken& token = Next();
    using Kind = ScriptToken::Kind;
    if (token.kind == Kind::kWait) {
      if (ScriptTime() < last_consumed_ + token.seconds) break;
      Consume();
    } else if (token.kind == Kind::kCapsLock || token.kind == Kind::kNumLock) {
      (token.kind == Kind::kCapsLock ? caps_lock_ : num_lock_) ^= true;
      Consume();
    } else if (token.kind == Kind::kDice) {
      faces_.insert(faces_.end(), token.faces.begin(), token.faces.end());
      Consume();
    } else if (token.kind == Kind::kKey) {
      // A trapped key goes in at any trap check, a plain key only at a keyboard read; either
      // ends this pump so the platform handles it before the next token is looked at.
      if (kind != PollKind::kKeyRead && !NextKeyTraps(pc)) break;
      const KeyEvent key = token.key;
      Consume();
      pc.PressKey(key);
      break;
    } else if (token.kind == Kind::kClick) {
      if (kind != PollKind::kKeyRead && kind != PollKind::kPointerRead) break;
      click_start_ = ScriptTime();
      click_x_ = token.x;
      click_y_ = token.y;
      pc.SetPointer(click_x_, click_y_, 1);
      Consume();
      break;
    } else {  // snapshots: at a clock read, or at a keyboard read that finds no key
      if (kind != PollKind::kClockRead) break;
      WriteSnapshot(pc, token);
      Consume();
    }
  }
  if (kind == PollKind::kClockRead) now_ += 0.001;
}

void HeadlessBackend::ConsumeSnapshots(Console& pc) {
  using Kind = ScriptToken::Kind;
  while (next_ < script_.size() && !Blocked()) {
    const ScriptToken& token = Next();
    if (token.kind != Kind::kShot && token.kind != Kind::kText && token.kind != Kind::kState) break;
    WriteSnapshot(pc, token);
    Consume();
  }
}

void HeadlessBackend::NothingNew(Console& pc, PollKind kind, double next_tick_seconds) {
  (void)next_tick_seconds;
  if (kind != PollKind::kKeyRead) return;
  ConsumeSnapshots(pc);
  // The interpreter's loop reads keys as often as real time lets it: those reads leave the
  // game's clock alone.
  if (!in_session_) now_ += 0.001;
  if (next_ >= script_.size() && !Blocked()) {
    if (!idle_start_) {
      idle_start_ = ScriptTime();
    } else if (ScriptTime() - *idle_start_ >= options_.idle_seconds) {
      throw RunEnd{kExitNormal};
    }
  }
  CheckLimit();
}

void HeadlessBackend::KeyTaken(Console& pc) { Activity(pc); }

void HeadlessBackend::WaitUntil(Console& pc, double t) {
  (void)pc;
  if (t > now_) now_ = t;
  CheckLimit();
}

void HeadlessBackend::ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) {
  (void)duration_seconds;
  if (idle_start_) idle_start_ = ScriptTime();
  if (Tracing()) {
    Trace("tone " + std::to_string(std::lround(freq_hz)) + " " + ShortDecimal(duration_ticks));
  }
}

void HeadlessBackend::ModeSelected(int mode, int draw_page, int shown_page) {
  if (Tracing()) {
    Trace("mode " + std::to_string(mode) + " " + std::to_string(draw_page) + " " +
          std::to_string(shown_page));
  }
}

std::optional<int> HeadlessBackend::QueuedFace() {
  if (faces_.empty()) return std::nullopt;
  const int face = faces_.front();
  faces_.pop_front();
  return face;
}

void HeadlessBackend::InterpreterStarted(const std::string& program) {
  Trace("shell " + program);
  in_session_ = true;
  session_seconds_ = 0;
}

void HeadlessBackend::InterpreterWaited(Console& pc, double real_seconds) {
  (void)pc;
  // The game's clock stands still while a real program runs; the script's waits, --idle and
  // --max-time count the real time spent waiting on it.
  const double seconds = std::max(0.0, real_seconds);
  session_seconds_ += seconds;
  interpreter_seconds_ += seconds;
  CheckLimit();
}

void HeadlessBackend::InterpreterEnded() {
  // Times taken in the session lie at most session_seconds_ past the virtual moment it ran
  // at: a wait, a click or the idle timer begun there goes on from that moment.
  const auto back = [this](double& t) { t = std::min(t, now_); };
  back(last_consumed_);
  if (click_start_ >= 0) back(click_start_);
  if (idle_start_) back(*idle_start_);
  in_session_ = false;
  session_seconds_ = 0;
}

void HeadlessBackend::WriteSnapshot(Console& pc, const ScriptToken& token) {
  std::string error;
  bool ok = true;
  switch (token.kind) {
    case ScriptToken::Kind::kShot:
      ok = pc.Display().WritePng(token.file, error);
      error = "pentoro: " + error;
      break;
    case ScriptToken::Kind::kText:
      ok = WriteFile(token.file, pc.Display().TextDump(), error);
      break;
    case ScriptToken::Kind::kState:
      ok = WriteFile(token.file, state_dumper_ ? state_dumper_() : std::string("{}\n"), error);
      break;
    default:
      break;
  }
  Output(ok, error);
}

void HeadlessBackend::Output(bool ok, const std::string& error) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", error.c_str());
  output_failed_ = true;
}

int HeadlessBackend::Finish(Console& pc, int status) {
  std::string error;
  if (!options_.screenshot.empty()) {
    const bool ok = pc.Display().WritePng(options_.screenshot, error);
    Output(ok, "pentoro: " + error);
  }
  if (!options_.dump_text.empty())
    Output(WriteFile(options_.dump_text, pc.Display().TextDump(), error), error);
  if (!options_.dump_state.empty()) {
    const std::string state = state_dumper_ ? state_dumper_() : std::string("{}\n");
    Output(WriteFile(options_.dump_state, state, error), error);
  }
  // The trace's last line names the status the run ends with, which the files written before
  // it decide; the trace itself can only be checked once closed.
  if (output_failed_ && status == kExitNormal) status = kOutputFailed;
  Trace("exit " + std::to_string(status));
  if (trace_fd_ >= 0) {
    FlushTrace();
    if (::close(trace_fd_) != 0 && trace_why_.empty()) trace_why_ = std::strerror(errno);
    trace_fd_ = -1;
    if (!trace_why_.empty()) {
      std::fprintf(stderr, "pentoro: cannot write %s whole (%s)\n", options_.trace.c_str(),
                   trace_why_.c_str());
      if (status == kExitNormal) status = kOutputFailed;
    }
  }
  return status;
}

}  // namespace pentoro
