// The terminal front end: the emulated screen drawn into the terminal the game was started
// from (TerminalPicture), keys and mouse reports parsed by libtermkey, the speaker on a local
// audio device when there is one. Like the window it runs on the game's thread: input is taken
// inside the platform calls, and the calls that find nothing new sleep in poll() until input
// arrives, a signal comes in or the next clock tick is due.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/Keys.h"
#include "platform/machine/Backend.h"
#include "platform/realtime/ButtonLatch.h"
#include "platform/realtime/FramePacer.h"
#include "platform/realtime/HintFeed.h"
#include "platform/terminal/Terminal.h"
#include "platform/terminal/TerminalColours.h"
#include "platform/terminal/TerminalInput.h"
#include "platform/terminal/TerminalLayout.h"
#include "platform/terminal/TerminalPicture.h"
#include "platform/terminal/TerminalSession.h"

namespace pentoro {

class SpeakerDevice;

// The back end on the terminal of standard input and output (the module's side of
// OpenTerminalBackend, which loads the module first): nullptr and a one-line `reason` when
// there is none or it cannot show the game.
std::unique_ptr<Backend> CreateTerminalBackend(const TerminalOptions& options, std::string& reason);

class TerminalBackend final : public Backend {
 public:
  static constexpr const char* kTitle = "PC-Pentoro";

  explicit TerminalBackend(const TerminalOptions& options);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  double Seconds() override;
  double StartTimeOfDay() override { return start_time_of_day_; }
  void Pump(Console& pc, PollKind kind) override;
  void NothingNew(Console& pc, PollKind kind, double next_tick_seconds) override;
  void KeyTaken(Console& pc) override;
  void WaitUntil(Console& pc, double t) override;
  void ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) override;
  std::optional<bool> RunCommandInterpreterHere(Console& pc, const std::string& program) override;

  // The advisor's hints: F12 switches them on and off (the game never sees it); while on, the
  // best option stands on a line of its own below the picture where the terminal has a row
  // free there, else in the terminal's title.
  void SetHintSource(std::function<std::string()> source) override {
    hints_.SetSource(std::move(source));
  }
  // A line of text shown outside the picture, below it or in the terminal's title (empty:
  // the line cleared, the title alone).
  void SetHintText(const std::string& text);
  PictureMode Mode() const { return picture_->Mode(); }

 private:
  void Start(Console& pc);
  PictureMode Detect(ColourDepth& colours);
  void CheckEnd();
  void TakeInput(Console& pc);
  void ReadInput(Console* pc);
  void HandleEvent(Console* pc, const TerminalInputEvent& event);
  void ReportPointer(Console& pc, bool pointer_read);
  // The terminal's size, in pixels too when only the cell's size was reported.
  TerminalSize CurrentSize() const;
  void CheckSize();
  void WaitForSize();
  void PresentIfChanged(Console& pc);
  // Sleeps until input or a signal arrives or Seconds() reaches `t` (+infinity: no timeout).
  void Sleep(double t);
  void Deliver(Console& pc, const KeyEvent& key);
  // While hints are on, asks the hint source and shows a new hint.
  void UpdateHint();
  // The first row below the picture when the terminal has one, else -1.
  int HintRow() const;
  // Writes hint_ where the layout has room for it: its line, and the title.
  void ShowHint();

  TerminalOptions options_;
  std::chrono::steady_clock::time_point start_;
  double start_time_of_day_ = 0;
  TerminalSession session_;
  TerminalInput input_;
  std::unique_ptr<TerminalPicture> picture_;
  TerminalLayout layout_;
  std::unique_ptr<SpeakerDevice> speaker_;
  bool started_ = false;
  bool utf8_ = true;  // the locale takes UTF-8
  bool input_pending_ = false;
  std::string out_;
  std::vector<KeyEvent> typed_ahead_;

  HintFeed hints_{0.1};     // asked at key reads, at most every 0.1 s
  std::string hint_;        // the hint shown, "" for none
  bool hint_lost_ = false;  // the screen was cleared since the hint line was written

  // Presentation: writing faster than 60 frames a second buys nothing on any terminal.
  FramePacer frames_{1.0 / 60.0};

  // Mouse, in cells (0-based); a quick click between two pointer reads is kept for the next
  // one (see ButtonLatch.h).
  bool pointer_known_ = false;
  int pointer_column_ = 0;
  int pointer_row_ = 0;
  ButtonLatch buttons_;

  // Detection: the device attributes' answer.
  bool attributes_answered_ = false;
  bool attributes_sixel_ = false;
  int cell_width_px_ = 0;  // from the answer to CSI 16 t
  int cell_height_px_ = 0;
};

}  // namespace pentoro
