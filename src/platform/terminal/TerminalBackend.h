// The terminal front end: the emulated screen drawn into the terminal the game was started
// from (TerminalPicture), keys and mouse reports parsed by libtermkey, the speaker on a local
// audio device when there is one. Like the window it runs on the game's thread: input is taken
// inside the platform calls, and the calls that find nothing new sleep in poll() until input
// arrives, a signal comes in or the next clock tick is due.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/Keys.h"
#include "platform/realtime/RealTimeBackend.h"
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

class TerminalBackend final : public RealTimeBackend {
 public:
  static constexpr const char* kTitle = "PC-Pentoro";

  explicit TerminalBackend(const TerminalOptions& options);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  std::optional<bool> RunCommandInterpreterHere(Console& pc, const std::string& program) override;

  PictureMode Mode() const { return picture_->Mode(); }

 private:
  // Starts the session at the first call.
  void BeginCall(Console& pc) override;
  // The ending signals, the input, and a resize or a stop.
  void TakeEvents(Console& pc) override;
  void SleepUntil(Console& pc, double t) override;
  void Present(Console& pc) override;
  std::optional<ModePoint> PointerAt(const Framebuffer& fb) override;
  bool PlayTone(double freq_hz, double duration_seconds) override;
  // The advisor's hints: F12 switches them on and off (the game never sees it); while on, the
  // best option stands on a line of its own below the picture where the terminal has a row
  // free there, else in the terminal's title (empty: the line cleared, the title alone).
  void ShowHint(const std::string& text) override;
  void Start(Console& pc);
  PictureMode Detect(ColourDepth& colours);
  void CheckEnd();
  void TakeInput(Console& pc);
  void ReadInput(Console* pc);
  void HandleEvent(Console* pc, const TerminalInputEvent& event);
  // The terminal's size, in pixels too when only the cell's size was reported.
  TerminalSize CurrentSize() const;
  void CheckSize();
  void WaitForSize();
  // Sleeps until input or a signal arrives or Seconds() reaches `t` (+infinity: no timeout).
  void Sleep(double t);
  // The first row below the picture when the terminal has one, else -1.
  int HintRow() const;
  // Writes hint_ where the layout has room for it: its line, and the title.
  void WriteHint();

  TerminalOptions options_;
  TerminalSession session_;
  TerminalInput input_;
  std::unique_ptr<TerminalPicture> picture_;
  TerminalLayout layout_;
  std::unique_ptr<SpeakerDevice> speaker_;
  bool started_ = false;
  bool utf8_ = true;  // the locale takes UTF-8
  std::string out_;
  std::vector<KeyEvent> typed_ahead_;

  std::string hint_;        // the hint shown, "" for none
  bool hint_lost_ = false;  // the screen was cleared since the hint line was written

  // Mouse, in cells (0-based).
  bool pointer_known_ = false;
  int pointer_column_ = 0;
  int pointer_row_ = 0;

  // Detection: the device attributes' answer.
  bool attributes_answered_ = false;
  bool attributes_sixel_ = false;
  int cell_width_px_ = 0;  // from the answer to CSI 16 t
  int cell_height_px_ = 0;
};

}  // namespace pentoro
