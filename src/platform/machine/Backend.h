// What a front end supplies to the emulated PC: how time passes, where input comes from and
// where picture and sound go. The window, terminal, web and headless back ends implement it;
// everything else (key buffer, traps, tone queue, clock ticks, random source) is shared code
// in Platform, which calls the back end and hands it the console side of the machine
// (Console.h) to feed input to and take the picture from.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/FileHold.h"
#include "platform/machine/ExitStatus.h"
#include "platform/machine/RunEnd.h"

namespace pentoro {

class Console;

// The dice as the game shows them, for a front end that puts the picture into words.
struct ShownDice {
  int roll = 0;                  // the throw of this turn, 0 before its first
  std::array<int, 5> faces{};    // 1 to 6
  std::array<bool, 5> marked{};  // to be thrown again
};

// The platform calls at which input is taken and trapped keys run.
enum class PollKind { kKeyRead, kClockRead, kPointerRead, kTone };

// What a hint source says while the advisor's table is being solved.
inline constexpr char kHintSolving[] = "the advisor is solving its table...";
// What it says where the advisor cannot be had (a web page whose browser refused it).
inline constexpr char kHintUnavailable[] = "no hints: the advisor could not be loaded";

class Backend {
 public:
  Backend() = default;
  // A back end owns its window, terminal, page or files: one of each, never copied.
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual ~Backend() = default;

  // Seconds since the run started (real or virtual); never goes backwards.
  virtual double Seconds() = 0;
  // Time of day at the start of the run, seconds since local midnight.
  virtual double StartTimeOfDay() = 0;

  // Called first in every key read, clock read, pointer-state read and tone: hands pending
  // input to the platform (Console::PressKey, Console::SetPointer) and presents the shown
  // page when it changed. May throw RunEnd.
  virtual void Pump(Console& pc, PollKind kind) = 0;
  // A key read found no key, or a clock read found the same tick as the one before. The back
  // end may sleep until the next input event or until Seconds() reaches `next_tick_seconds`,
  // whichever comes first. `next_tick_seconds` is +infinity for a key read when the game has
  // not read the clock since its last key read that found no key: it waits for input alone,
  // and the back end may sleep until the next input event (or until a frame it still has to
  // present is due), with no wake-up at all in between.
  virtual void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) = 0;
  // A key read returned a key.
  virtual void KeyTaken(Console& pc) { (void)pc; }
  // Blocks until Seconds() >= t, still taking input (a tone waiting for the one sounding).
  virtual void WaitUntil(Console& pc, double t) = 0;

  // A tone starts now. `duration_seconds` is the exact length of `duration_ticks`.
  virtual void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) = 0;
  // A tone was asked for while the one before still sounds: it will start when that one ends
  // (exactly then, on the clock of Seconds()), and ToneStarted follows at that time. Called
  // before the wait, so that a back end that renders sound ahead of time can queue it right
  // behind the one sounding, without a gap, however late the wait itself returns.
  virtual void ToneFollows(double freq_hz, double duration_ticks, double duration_seconds) {
    (void)freq_hz, (void)duration_ticks, (void)duration_seconds;
  }
  // Every mode or page selection.
  virtual void ModeSelected(int mode, int draw_page, int shown_page) {
    (void)mode, (void)draw_page, (void)shown_page;
  }
  virtual void PointerVisibility(bool visible) { (void)visible; }
  // A face queued by the script (<dice ...>) for the next face draw, if any.
  virtual std::optional<int> QueuedFace() { return std::nullopt; }

  // While the command interpreter runs, a key read is made only once its output has been
  // quiet for this many seconds of real time (0: at every turn of the interpreter's loop)...
  virtual double InterpreterQuietSeconds() const { return 0; }
  // ... or once this many seconds of real time have passed since the key before, even if the
  // output goes on (0: no such bound).
  virtual double InterpreterKeySeconds() const { return 0; }
  // The command interpreter `program` has been started.
  virtual void InterpreterStarted(const std::string& program) { (void)program; }
  // Whether the text cursor blinks as it did on the adapter, by Seconds(). A front end whose
  // pictures must not depend on timing (headless) shows it always in its visible half.
  virtual bool BlinksTextCursor() const { return true; }
  // `real_seconds` of real time have passed waiting on the command interpreter. May throw
  // RunEnd.
  virtual void InterpreterWaited(Console& pc, double real_seconds) { (void)pc, (void)real_seconds; }
  // The command interpreter started on the emulated terminal has ended; the game goes on.
  virtual void InterpreterEnded() {}

  // The run is over, with this exit status; called once, before the back end is destroyed.
  virtual void RunEnded(int status) { (void)status; }
  // The dice the game shows, for a front end that puts the picture into words (the page's
  // text for screen readers: the dice are drawn, not written). Asked only between two
  // platform calls, never by the game's own code.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): taken by value, as overrides move it
  virtual void SetDiceSource(std::function<ShownDice()> /*source*/) {}

  // A hold on the shared file `path` for an update (FileHold.h), taken before it is read;
  // nullptr where the file's own lock is enough (a file system shared by every program).
  virtual std::unique_ptr<FileHold> HoldSharedFile(const std::string& path) {
    (void)path;
    return nullptr;
  }

  // The exit status of a run ended by the stop signal `signal_number` (StopSignals.h).
  virtual int StopStatus(int signal_number) const { return SignalStatus(signal_number); }

  // The advisor's hints (F12, where a front end has room for them outside the emulated
  // picture): `source` returns the hint for this moment of the game, "" for none. A back end
  // that shows hints asks it now and then while they are on; it is never drawn into the
  // picture and the game never sees the key that switches them.
  // While the advisor's table is being solved the source returns kHintSolving, where the
  // advisor cannot be had kHintUnavailable.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): taken by value, as overrides move it
  virtual void SetHintSource(std::function<std::string()> /*source*/) {}

  // Runs the command interpreter `program` on the back end's own terminal, until it ends:
  // true when it ran, false when it could not be started. nullopt when the back end has no
  // terminal of its own, and the platform runs it on an emulated one shown in text mode.
  virtual std::optional<bool> RunCommandInterpreterHere(Console& pc, const std::string& program) {
    (void)pc, (void)program;
    return std::nullopt;
  }
};

// Once a stop signal has been caught (StopSignals.h), ends the run with `backend`'s StopStatus
// for it: the one way from a stop signal to the run's status, for the platform's polls and for
// a back end's waits of its own.
void EndRunIfStopped(const Backend& backend);

}  // namespace pentoro
