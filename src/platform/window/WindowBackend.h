// The window front end: an SDL2 window showing the emulated screen, the speaker on an audio
// device, keyboard and mouse from SDL events. It runs on the game's thread: events are taken
// inside the platform calls, and the calls that find nothing new sleep on the event queue
// until the next event, or the next clock tick when the game is watching the clock, so a game
// waiting for a key does not wake at all.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/Keys.h"
#include "platform/machine/Backend.h"
#include "platform/realtime/ButtonLatch.h"
#include "platform/realtime/FramePacer.h"
#include "platform/realtime/HintFeed.h"
#include "platform/window/WindowPlacement.h"

namespace pentoro {

class FrameView;
class SpeakerDevice;

class WindowBackend final : public Backend {
 public:
  static constexpr const char* kTitle = "PC-Pentoro";
  static constexpr int kPictureWidth = 640;  // every mode is shown as a 640x480 picture
  static constexpr int kPictureHeight = 480;

  // Opens the window (and the sound device, without which it goes on silently). nullptr and
  // a one-line `reason` if SDL or the window cannot start.
  static std::unique_ptr<WindowBackend> Create(std::string& reason);
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  double Seconds() override;
  double StartTimeOfDay() override { return start_time_of_day_; }
  void Pump(Console& pc, PollKind kind) override;
  void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) override;
  void KeyTaken(Console& pc) override;
  void WaitUntil(Console& pc, double t) override;
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) override;
  void ToneFollows(double freq_hz, double duration_ticks, double duration_seconds) override;
  void PointerVisibility(bool visible) override;
  // A stop signal ends the game as closing the window does.
  int StopStatus(int signal_number) const override {
    (void)signal_number;
    return 0;
  }
  void SetHintSource(std::function<std::string()> source) override {
    hints_.SetSource(std::move(source));
  }
  // The title shown: kTitle, with the hint after it while hints are on.
  std::string Title() const;

  bool HasSound() const { return speaker_ != nullptr; }
  // The window's state as the next run will open it: its size out of full screen, and
  // whether it is in full screen. Kept in WindowPlacementPath() when the window closes.
  WindowPlacement Placement() const;
  // Seconds from each tone's start to its first sample going to the sound device (see
  // SpeakerDevice::StartLatencies); empty without a sound device.
  std::vector<double> ToneStartLatencies() const;
  bool FullScreen() const;

 private:
  WindowBackend();
  bool Start(std::string& reason);
  void TakeEvents(Console& pc);
  void HandleEvent(Console& pc, const SDL_Event& event);
  void HandleKeyDown(Console& pc, const SDL_KeyboardEvent& key);
  void Deliver(Console& pc, const KeyEvent& key);
  void LogLatencies();
  void ReportPointer(Console& pc, bool pointer_read);
  void PresentIfChanged(Console& pc);
  // The next present draws the whole picture, even if the shown page has not changed.
  void RedrawWhole();
  // Sleeps until an event arrives or Seconds() reaches `t` (which may be +infinity), and
  // handles that event.
  void SleepUntil(Console& pc, double t);
  void ToggleFullScreen();
  // Grabs the keyboard in full screen and lets it go in a window.
  void GrabKeyboardInFullScreen();
  void ToggleHints();
  // While hints are on, asks the hint source (at most every kHintPollSeconds) and puts a new
  // hint into the title.
  void UpdateHint();
  void NoteWindowedSize();
  void SavePlacement();
  // A stop signal (StopSignals.h) must end an event wait that has no deadline: a thread that
  // sleeps on the signals' pipe puts an event into SDL's queue when one comes.
  void WatchStopSignals();
  void EndStopWatch();

  std::chrono::steady_clock::time_point start_;
  double start_time_of_day_ = 0;
  SDL_Window* window_ = nullptr;
  std::filesystem::path placement_path_;
  std::optional<WindowPlacement> stored_placement_;  // as read at the start
  WindowSize windowed_size_;
  std::unique_ptr<FrameView> view_;
  std::unique_ptr<SpeakerDevice> speaker_;
  bool tone_given_early_ = false;  // the tone about to start went to the speaker already
  std::thread stop_watch_;
  int stop_watch_end_[2] = {-1, -1};  // a pipe: written to end the watch

  double events_taken_at_ = -1;
  double last_event_seconds_ = 0;  // when the last event of any kind was handled
  bool input_pending_ = false;     // input came in or was taken since the game last slept

  // Presentation: faster than 120 frames a second buys nothing on any display; the bound
  // matters where vsync does not pace the presentation.
  FramePacer frames_{1.0 / 120.0};

  // Keyboard: whether the next text event is a key (see KeyMap.h), and its scan and flags.
  bool accept_text_ = true;
  int text_scan_ = 0;
  int text_flags_ = 0;

  // Mouse, in window units; a quick click between two pointer reads is kept for the next
  // one (see ButtonLatch.h).
  bool pointer_known_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  ButtonLatch buttons_;

  // PENTORO_LATENCY_LOG names a file that gets, for every key the game reads, the time from
  // its event to the first frame presented with drawing made after the game took it (a line
  // "key->present 3.125 ms"). A key that changes nothing is matched with the next change.
  std::FILE* latency_log_ = nullptr;
  std::deque<double> keys_pressed_;  // event times of the keys waiting in the buffer
  struct TakenKey {
    double pressed_at;
    std::uint64_t shown_version;  // of the shown page when the game took the key
  };
  std::vector<TakenKey> keys_taken_;

  // The advisor's hints (F12), in the title.
  static constexpr double kHintPollSeconds = 0.1;
  HintFeed hints_{kHintPollSeconds};
  std::string hint_text_;  // what stands after the title: "" while hints are off
};

}  // namespace pentoro
