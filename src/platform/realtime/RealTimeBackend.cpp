// The real-time back ends' loop: polls, sleeps, waits, presents, pointer latch, tones, hints.
#include "platform/realtime/RealTimeBackend.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/machine/Console.h"
#include "platform/machine/Machine.h"

namespace pentoro {

namespace {

// The game polls in tight loops; taking events more than once a millisecond only costs calls.
constexpr double kEventPollSeconds = 0.001;

}  // namespace

RealTimeBackend::RealTimeBackend(const Pacing& pacing, double start_time_of_day)
    : pacing_(pacing),
      start_(std::chrono::steady_clock::now()),
      start_time_of_day_(start_time_of_day),
      frames_(pacing.min_frame_seconds) {}

double RealTimeBackend::Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealTimeBackend::Pump(Console& pc, PollKind kind) {
  BeginCall(pc);
  if (kind != PollKind::kPointerRead) buttons_.OtherPoll();
  if (Seconds() - events_taken_at_ >= kEventPollSeconds) TakeEventsNow(pc);
  ReportPointer(pc, kind == PollKind::kPointerRead);
  PresentIfChanged(pc);
  if (pacing_.hints_at_every_poll) UpdateHint();
}

void RealTimeBackend::NothingNew(Console& pc, PollKind kind, double next_tick_seconds) {
  BeginCall(pc);
  PresentIfChanged(pc);
  if (!pacing_.hints_at_every_poll && kind == PollKind::kKeyRead) UpdateHint();
  // The game answers input between calls like this one: a key or click that came in after it
  // last looked (a key read found the buffer empty, then a clock read), or a key it has just
  // taken and reads the clock before drawing the answer to. Sleeping to the next tick then
  // would delay the answer by up to a tick; skipping one sleep per input keeps the loop idle.
  if (input_pending_) {
    input_pending_ = false;
  } else {
    double wake = next_tick_seconds;
    // A wait for input alone sleeps until the next event, but only once wakeful_seconds have
    // gone without one: until then it still wakes at the clock's ticks as every wait does.
    if (std::isinf(wake) && Seconds() - last_event_seconds_ < pacing_.wakeful_seconds) {
      const double tick = std::floor(pc.TimeOfDay() / Machine::kTickSeconds);
      wake = Seconds() + ((tick + 1) * Machine::kTickSeconds - pc.TimeOfDay());
    }
    wake = std::min(wake, WakeLimit(pc));
    if (AsksHintsAt(kind)) wake = std::min(wake, hints_.NextAskAt());
    SleepUntil(pc, wake);
  }
  TakeEventsNow(pc);
  ReportPointer(pc, kind == PollKind::kPointerRead);
  PresentIfChanged(pc);
}

void RealTimeBackend::KeyTaken(Console& pc) {
  (void)pc;
  input_pending_ = true;
}

void RealTimeBackend::WaitUntil(Console& pc, double t) {
  BeginCall(pc);
  // The wait for the tone sounding: where the next one must reach the device before this one
  // has played out, the last part that the back end's sleep cannot time is slept exactly.
  for (;;) {
    TakeEventsNow(pc);
    PresentIfChanged(pc);
    const double remaining = t - Seconds();
    if (remaining <= 0) return;
    if (remaining <= pacing_.exact_wait_seconds) {
      std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
      continue;
    }
    SleepUntil(pc, std::min(t - pacing_.exact_wait_seconds, WakeLimit(pc)));
  }
}

void RealTimeBackend::ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) {
  (void)duration_ticks;
  if (tone_given_early_) {
    tone_given_early_ = false;
    return;
  }
  PlayTone(freq_hz, duration_seconds);
}

void RealTimeBackend::ToneFollows(double freq_hz, double duration_ticks, double duration_seconds) {
  (void)duration_ticks;
  if (pacing_.tones_ahead && PlayTone(freq_hz, duration_seconds)) tone_given_early_ = true;
}

void RealTimeBackend::Deliver(Console& pc, const KeyEvent& key) {
  input_pending_ = true;
  if (IsHintKey(key)) {
    ToggleHints();
    return;
  }
  KeyDelivered(pc, key);
  pc.PressKey(key);
}

void RealTimeBackend::PointerPressed(int bits) {
  buttons_.Press(bits, Seconds());
  input_pending_ = true;
}

void RealTimeBackend::TakeEventsNow(Console& pc) {
  events_taken_at_ = Seconds();
  TakeEvents(pc);
}

void RealTimeBackend::ReportPointer(Console& pc, bool pointer_read) {
  // A pointer read uses up a kept press even while the pointer's place is not known.
  const int buttons = pointer_read ? buttons_.Read(Seconds()) : buttons_.Peek(Seconds());
  if (const std::optional<ModePoint> at = PointerAt(pc.Display()))
    pc.SetPointer(at->x, at->y, buttons);
}

void RealTimeBackend::PresentIfChanged(Console& pc) {
  if (frames_.Take(pc.Display(), Seconds())) Present(pc);
}

void RealTimeBackend::UpdateHint() {
  if (const std::optional<std::string> text = hints_.Poll(Seconds())) ShowHint(*text);
}

double RealTimeBackend::WakeLimit(const Console& pc) {
  double wake = WakeBy();
  if (frames_.Pending(pc.Display())) wake = std::min(wake, frames_.NextAt());
  return wake;
}

}  // namespace pentoro
