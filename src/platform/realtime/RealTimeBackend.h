// What the window, terminal and page back ends share: how a back end that runs on real time
// waits, takes input and presents. The game polls in tight loops and waits in the platform's
// calls; this class decides when events are taken (at most once a millisecond in the polls,
// always after a sleep), how long a call that found nothing new sleeps (to the next clock tick,
// a frame still due, or a hint to ask for, whichever is first; not at all once after input, so
// that the game answers it at once), which pointer read sees a quick click (ButtonLatch.h),
// when a frame is presented (FramePacer.h), the hint key (F12) and the hints' polling
// (HintFeed.h), and how a tone that follows the one sounding is given to a device that renders
// ahead. A back end supplies taking its events, sleeping until a time or an event, presenting
// a frame, and where its pointer is.
#pragma once

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/devices/Keys.h"
#include "platform/devices/PcKeyboard.h"
#include "platform/machine/Backend.h"
#include "platform/realtime/ButtonLatch.h"
#include "platform/realtime/FramePacer.h"
#include "platform/realtime/HintFeed.h"
#include "platform/realtime/Letterbox.h"

namespace pentoro {

class Framebuffer;

class RealTimeBackend : public Backend {
 public:
  // Where the back ends differ in pacing.
  struct Pacing {
    // Presenting faster than this buys nothing on the back end's display.
    double min_frame_seconds = 1.0 / 120.0;
    // Whether hints are asked for at every poll (else at key reads only, where the decision
    // at hand is known), and wake a sleep at any call (else only a key read's).
    bool hints_at_every_poll = false;
    // How long after the last event (EventCame) a wait for input alone still wakes at the
    // clock's ticks, for a caller timing its key reads on a clock of its own; 0: never.
    double wakeful_seconds = 0;
    // The last part of a tone's wait that the back end's sleep cannot time, slept exactly.
    double exact_wait_seconds = 0;
    // Whether a tone that follows the one sounding goes to the device before the wait for
    // that one (a device that renders ahead queues it behind, without a gap).
    bool tones_ahead = false;
  };

  // Seconds of the steady clock since the back end was made.
  double Seconds() override;
  double StartTimeOfDay() final { return start_time_of_day_; }
  void Pump(Console& pc, PollKind kind) final;
  void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) final;
  void KeyTaken(Console& pc) override;
  void WaitUntil(Console& pc, double t) final;
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) final;
  void ToneFollows(double freq_hz, double duration_ticks, double duration_seconds) final;
  void SetHintSource(std::function<std::string()> source) final {
    hints_.SetSource(std::move(source));
  }

  // The key that switches the hints, which the game never sees.
  static bool IsHintKey(const KeyEvent& key) { return FrontEndKeyOf(key) == FrontEndKey::kHints; }

 protected:
  static constexpr double kForever = std::numeric_limits<double>::infinity();
  static constexpr double kHintPollSeconds = 0.1;

  RealTimeBackend(const Pacing& pacing, double start_time_of_day);

  // Called first in every Pump, NothingNew and WaitUntil.
  virtual void BeginCall(Console& pc) { (void)pc; }
  // Hands every pending input event to the platform (Deliver, PointerPressed, ...).
  virtual void TakeEvents(Console& pc) = 0;
  // Sleeps until an input event arrives (handling it or leaving it to TakeEvents) or Seconds()
  // reaches `t`, which may be +infinity.
  virtual void SleepUntil(Console& pc, double t) = 0;
  // Shows the shown page of `pc` (a frame is due).
  virtual void Present(Console& pc) = 0;
  // Where the pointer is, in mode pixels of `fb`; nothing while it is not known.
  virtual std::optional<ModePoint> PointerAt(const Framebuffer& fb) = 0;
  // Sounds a tone (after the one sounding, if any); false when there is no device for it.
  virtual bool PlayTone(double freq_hz, double duration_seconds) = 0;
  // Shows the hint text `text` outside the picture ("" clears it).
  virtual void ShowHint(const std::string& text) = 0;
  // A time by which any sleep must end, besides those of the pacing (+infinity: none).
  virtual double WakeBy() { return kForever; }
  // A key is about to go into the key buffer.
  virtual void KeyDelivered(Console& pc, const KeyEvent& key) { (void)pc, (void)key; }

  // For the back ends' event handling: a key typed (the hint key switches the hints, any
  // other goes to the game), a button pressed, some other input that the game may answer,
  // any event at all.
  void Deliver(Console& pc, const KeyEvent& key);
  void PointerPressed(int bits);
  void InputCame() { input_pending_ = true; }
  void EventCame() { last_event_seconds_ = Seconds(); }
  ButtonLatch& Buttons() { return buttons_; }

  // The next frame is presented even if the shown page has not changed.
  void PresentAgain() { frames_.Invalidate(); }
  // The shown page's version at the last frame presented.
  std::uint64_t PresentedVersion() const { return frames_.PresentedVersion(); }
  void ToggleHints() { ShowHint(hints_.Toggle(Seconds())); }

 private:
  void TakeEventsNow(Console& pc);
  void ReportPointer(Console& pc, bool pointer_read);
  void PresentIfChanged(Console& pc);
  void UpdateHint();
  bool AsksHintsAt(PollKind kind) const {
    return pacing_.hints_at_every_poll || kind == PollKind::kKeyRead;
  }
  // The time the next sleep must end by for presenting, and for the back end's own needs.
  double WakeLimit(const Console& pc);

  Pacing pacing_;
  std::chrono::steady_clock::time_point start_;
  double start_time_of_day_;
  double events_taken_at_ = -1;
  double last_event_seconds_ = 0;  // when the last event of any kind was handled
  bool input_pending_ = false;     // input came in or was taken since the game last slept
  bool tone_given_early_ = false;  // the tone about to start went to the device already
  FramePacer frames_;
  ButtonLatch buttons_;
  HintFeed hints_{kHintPollSeconds};
};

}  // namespace pentoro
