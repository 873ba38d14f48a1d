// The web front end: the emulated PC in a browser page. The game runs in the same blocking
// loops as in the window; where the window would sleep on its event queue, this back end
// suspends the module (ASYNCIFY) until the next input event or the next clock tick, so the page
// is idle while the game waits. Picture, keys, pointer and sound go through the page's script
// (Page.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/Backend.h"
#include "platform/realtime/ButtonLatch.h"
#include "platform/realtime/FramePacer.h"
#include "platform/realtime/HintFeed.h"
#include "platform/web/WebSpeaker.h"

namespace pentoro {

class WebBackend final : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  void RunEnded(int status) override;  // the page says the game has ended

  double Seconds() override;
  double StartTimeOfDay() override { return start_time_of_day_; }
  void Pump(Console& pc, PollKind kind) override;
  void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) override;
  void KeyTaken(Console& pc) override;
  void WaitUntil(Console& pc, double t) override;
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) override;
  void PointerVisibility(bool visible) override;
  void SetHintSource(std::function<std::string()> source) override {
    hints_.SetSource(std::move(source));
  }
  std::unique_ptr<FileHold> HoldSharedFile(const std::string& path) override;
  void SetDiceSource(std::function<ShownDice()> source) override;

  // The platform of the running game, for the page's inspection calls; nullptr before the
  // first platform call.
  static Console* Current() { return current_; }
  // The dice shown, as JSON ({"roll":1,"faces":[...],"marked":[...]}), for the page's
  // screen-reader text; "" when not known.
  static std::string DiceText();

 private:
  // Sleeps until Seconds() reaches t (+infinity: until input), or until the next input event.
  void SleepUntil(double t);
  void TakeEvents(Console& pc);
  void ReportPointer(Console& pc, bool pointer_read);
  void PresentIfChanged(Console& pc);
  // The time the next sleep must end by for presenting and feeding the speaker.
  double WakeLimit(const Console& pc);
  // While hints are on, asks the hint source (at most every kHintPollSeconds) and puts a new
  // hint on the page's hint line.
  void UpdateHint();

  static inline Console* current_ = nullptr;
  static inline std::function<ShownDice()> dice_source_;
  double start_ms_;
  double start_time_of_day_;
  double events_taken_at_ = -1;
  bool input_pending_ = false;
  // As in the window: presenting faster than 120 frames a second buys nothing on any display.
  FramePacer frames_{1.0 / 120.0};
  ButtonLatch buttons_;  // a quick click between two pointer reads is kept for the next one
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint8_t> rgba_;
  WebSpeaker speaker_;
  // The advisor's hints (F12), on the page's line under the picture; asked for at key reads,
  // where the decision at hand is known, as in the terminal.
  static constexpr double kHintPollSeconds = 0.1;
  HintFeed hints_{kHintPollSeconds};
};

}  // namespace pentoro
