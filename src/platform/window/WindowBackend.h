// The window front end: an SDL2 window showing the emulated screen, the speaker on an audio
// device, keyboard and mouse from SDL events. It runs on the game's thread: events are taken
// inside the platform calls, and the calls that find nothing new sleep on the event queue
// until the next event, or the next clock tick when the game is watching the clock, so a game
// waiting for a key does not wake at all.
#pragma once

#include <SDL.h>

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
#include "platform/machine/ExitStatus.h"
#include "platform/realtime/RealTimeBackend.h"
#include "platform/window/WindowPlacement.h"

namespace pentoro {

class FrameView;
class SpeakerDevice;

class WindowBackend final : public RealTimeBackend {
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

  void KeyTaken(Console& pc) override;
  void PointerVisibility(bool visible) override;
  // A stop signal ends the game as closing the window does.
  int StopStatus(int signal_number) const override {
    (void)signal_number;
    return kExitNormal;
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
  void TakeEvents(Console& pc) override;
  // Handles the event that ends the sleep, if one comes.
  void SleepUntil(Console& pc, double t) override;
  void Present(Console& pc) override;
  std::optional<ModePoint> PointerAt(const Framebuffer& fb) override;
  bool PlayTone(double freq_hz, double duration_seconds) override;
  // The hint goes into the title.
  void ShowHint(const std::string& text) override;
  void KeyDelivered(Console& pc, const KeyEvent& key) override;
  void HandleEvent(Console& pc, const SDL_Event& event);
  void HandleKeyDown(Console& pc, const SDL_KeyboardEvent& key);
  void LogLatencies();
  // The next present draws the whole picture, even if the shown page has not changed.
  void RedrawWhole();
  void ToggleFullScreen();
  // Grabs the keyboard in full screen and lets it go in a window.
  void GrabKeyboardInFullScreen();
  void NoteWindowedSize();
  void SavePlacement();
  // A stop signal (StopSignals.h) must end an event wait that has no deadline: a thread that
  // sleeps on the signals' pipe puts an event into SDL's queue when one comes.
  void WatchStopSignals();
  void EndStopWatch();

  SDL_Window* window_ = nullptr;
  std::filesystem::path placement_path_;
  std::optional<WindowPlacement> stored_placement_;  // as read at the start
  WindowSize windowed_size_;
  std::unique_ptr<FrameView> view_;
  std::unique_ptr<SpeakerDevice> speaker_;
  std::thread stop_watch_;
  int stop_watch_end_[2] = {-1, -1};  // a pipe: written to end the watch

  // Keyboard: whether the next text event is a key (see KeyMap.h), and its scan and flags.
  bool accept_text_ = true;
  int text_scan_ = 0;
  int text_flags_ = 0;

  // Mouse, in window units.
  bool pointer_known_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;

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
  std::string hint_text_;  // what stands after the title: "" while hints are off
};

}  // namespace pentoro
