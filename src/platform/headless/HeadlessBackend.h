// The headless front end: a virtual clock, input from a script, and outputs (PNG, text dump,
// state dump, event trace) instead of a window and a speaker.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/Script.h"
#include "platform/machine/Backend.h"
#include "platform/machine/ExitStatus.h"

namespace pentoro {

struct HeadlessOptions {
  double start_time_of_day = 43200;
  double idle_seconds = 2;
  double max_seconds = 100000;
  std::string screenshot, dump_text, dump_state, trace;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(Script script, HeadlessOptions options);
  ~HeadlessBackend() override;
  // It owns the trace file.
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // The game state as JSON, for --dump-state and <state FILE>.
  void SetStateDumper(std::function<std::string()> dumper) { state_dumper_ = std::move(dumper); }
  // Writes every output file of the run and the trace's exit line; returns the run's exit
  // status: `status`, or kOutputFailed where it was 0 and an output file of the run (a
  // snapshot included) could not be written whole.
  int Finish(Console& pc, int status);

  double Seconds() override { return now_; }
  double StartTimeOfDay() override { return options_.start_time_of_day; }
  void Pump(Console& pc, PollKind kind) override;
  void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) override;
  void KeyTaken(Console& pc) override;
  void WaitUntil(Console& pc, double t) override;
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) override;
  void ModeSelected(int mode, int draw_page, int shown_page) override;
  std::optional<int> QueuedFace() override;
  double InterpreterQuietSeconds() const override { return kInterpreterQuietSeconds; }
  double InterpreterKeySeconds() const override { return kInterpreterKeySeconds; }
  void InterpreterStarted(const std::string& program) override;
  // Pictures are taken with the text cursor in its visible half, whatever the virtual time.
  bool BlinksTextCursor() const override { return false; }
  void InterpreterWaited(Console& pc, double real_seconds) override;
  void InterpreterEnded() override;

  // While the command interpreter runs, a key read (which may type the script's next key, and
  // which takes snapshots and counts idle time when it finds none) is made only after the
  // interpreter has printed nothing for this long in real time: each key then reaches it
  // while it waits for input, after the echo of the key before, and a snapshot shows what it
  // printed. Keys a program takes without printing anything follow each other at this pace.
  static constexpr double kInterpreterQuietSeconds = 0.2;
  // A program that keeps printing still gets the next key this long after the one before.
  static constexpr double kInterpreterKeySeconds = 2;

 protected:
  // The script, and how many of its tokens have been taken so far.
  const Script& Tokens() const { return script_; }
  std::size_t TokensTaken() const { return next_; }

 private:
  void Consume();
  bool Blocked() const;
  void ConsumeSnapshots(Console& pc);
  void WriteSnapshot(Console& pc, const ScriptToken& token);
  void Output(bool ok, const std::string& error);
  void CheckLimit();
  void Activity(Console& pc);
  // A trace file is open and has not failed: only then are its lines made.
  bool Tracing() const { return trace_fd_ >= 0 && trace_why_.empty(); }
  void Trace(const std::string& event);
  void FlushTrace();  // writes the lines kept, unless the trace has failed
  KeyEvent WithLocks(const KeyEvent& key) const;

  // The time the script's waits, clicks and the idle end are measured in: the virtual clock,
  // plus, while the command interpreter runs, the real time spent waiting on it in this
  // session. The game's clock stands still meanwhile, and when the session ends every time
  // taken in it is brought back to the virtual moment it ran at, so that the real time it
  // took never reaches what the game sees afterwards and a seed makes a run reproducible.
  double ScriptTime() const { return now_ + session_seconds_; }

  Script script_;
  std::size_t next_ = 0;
  // Token next_ unpacked, with a key's lock flags applied: the game polls many times between
  // two tokens, so it is unpacked once (the locks change only as tokens are consumed).
  const ScriptToken& Next();
  bool NextKeyTraps(const Console& pc);
  std::size_t unpacked_index_ = static_cast<std::size_t>(-1);
  ScriptToken unpacked_;
  // Whether the next token's key would trap, asked at every clock read while it waits: the
  // answer holds for that token until the platform's traps change.
  const Console* trap_answer_console_ = nullptr;
  std::size_t trap_answer_index_ = static_cast<std::size_t>(-1);
  std::uint64_t trap_answer_version_ = 0;
  bool trap_answer_ = false;
  HeadlessOptions options_;
  double now_ = 0;
  bool in_session_ = false;
  double session_seconds_ = 0;      // real time in the interpreter's running session
  double interpreter_seconds_ = 0;  // ... and in all its sessions, which bounds the run
  double last_consumed_ = 0;
  double click_start_ = -1;
  int click_x_ = 0, click_y_ = 0;
  bool caps_lock_ = false, num_lock_ = false;
  std::deque<int> faces_;
  std::optional<double> idle_start_;
  std::uint64_t last_draw_version_ = 0;
  std::function<std::string()> state_dumper_;
  int trace_fd_ = -1;
  std::string trace_text_;  // trace lines not written yet
  std::string trace_why_;   // why the trace could not be written whole, once it could not
  bool output_failed_ = false;
};

}  // namespace pentoro
