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

#include "platform/realtime/RealTimeBackend.h"
#include "platform/web/WebSpeaker.h"

namespace pentoro {

class WebBackend final : public RealTimeBackend {
 public:
  WebBackend();
  ~WebBackend() override;
  void RunEnded(int status) override;  // the page says the game has ended

  // Seconds on the page's clock.
  double Seconds() override;
  void PointerVisibility(bool visible) override;
  std::unique_ptr<FileHold> HoldSharedFile(const std::string& path) override;
  void SetDiceSource(std::function<ShownDice()> source) override;

  // The platform of the running game, for the page's inspection calls; nullptr before the
  // first platform call.
  static Console* Current() { return current_; }
  // The dice shown, as JSON ({"roll":1,"faces":[...],"marked":[...]}), for the page's
  // screen-reader text; "" when not known.
  static std::string DiceText();

 private:
  // The console for the page's inspection calls.
  void BeginCall(Console& pc) override { current_ = &pc; }
  // Suspends the module until the next input event or Seconds() reaches t.
  void SleepUntil(Console& pc, double t) override;
  void TakeEvents(Console& pc) override;
  void Present(Console& pc) override;
  // The page keeps the presses since the last call; the latch decides which read sees them.
  std::optional<ModePoint> PointerAt(const Framebuffer& fb) override;
  bool PlayTone(double freq_hz, double duration_seconds) override;
  // The advisor's hints (F12), on the page's line under the picture.
  void ShowHint(const std::string& text) override;
  // While sound is being rendered ahead, the module wakes to feed it.
  double WakeBy() override;

  static inline Console* current_ = nullptr;
  static inline std::function<ShownDice()> dice_source_;
  double start_ms_;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint8_t> rgba_;
  WebSpeaker speaker_;
};

}  // namespace pentoro
