// The emulated PC: the machine the game calls (Machine.h) and the console the back ends drive
// (Console.h), over one set of state. A Backend decides how time passes and where input and
// output go; the program's start-up owns the Platform and also starts and ends recordings.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/Framebuffer.h"
#include "platform/devices/Keys.h"
#include "platform/devices/Random.h"
#include "platform/machine/Backend.h"
#include "platform/machine/Console.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineConfig.h"
#include "platform/record/RecordFile.h"
#include "platform/record/Recorder.h"

namespace pentoro {

class CommandInterpreter;

class Platform final : public Machine, public Console {
 public:
  static constexpr int kKeyTrapCount = 32;  // key trap numbers 1..31

  Platform(Backend& backend, const Fonts& fonts, const MachineConfig& config);

  // ---- the machine (Machine.h)
  int ProbeVideoMode(int bios_mode) override;
  void Screen(int mode, int draw_page = 0, int shown_page = 0) override;
  void Cls() override { fb_.Clear(); }
  void SetColor(int fg, int bg) override { fb_.SetColor(fg, bg); }
  void SetForeground(int fg) override { fb_.SetForeground(fg); }
  int Foreground() const override { return fb_.Foreground(); }
  void FillBox(float x1, float y1, float x2, float y2, int color) override {
    fb_.FillBox(x1, y1, x2, y2, color);
  }
  void Circle(float cx, float cy, float r, int color) override { fb_.Circle(cx, cy, r, color); }
  void Paint(float x, float y, int paint, int border) override { fb_.Paint(x, y, paint, border); }
  void Locate(int row, int column) override { fb_.Locate(row, column); }
  void Print(std::string_view s, bool end_line = false) override { fb_.Print(s, end_line); }
  int CursorRow() const override { return fb_.CursorRow(); }
  int CursorColumn() const override { return fb_.CursorColumn(); }
  Framebuffer::Image GetImage(float x1, float y1, float x2, float y2) const override {
    return fb_.GetImage(x1, y1, x2, y2);
  }
  void PutImage(float x, float y, const Framebuffer::Image& image) override {
    fb_.PutImage(x, y, image);
  }

  int MouseInstalled() const override { return config_.mouse ? 1 : 0; }
  MouseResetResult MouseReset() override;
  void MouseShow() override;
  void MouseHide() override;
  PointerState MouseState() override;

  std::string InKey() override;
  void DefineUserKey(int key_number, int flag_byte, int scan_code) override;
  void OnKeyTrap(int key_number, std::function<void()> handler) override;
  void EnableKeyTrap(int key_number) override;
  void HoldKeyTraps(bool held) override {
    traps_held_ = held;
    ++traps_version_;
  }

  double Timer() override;
  void Randomize() override;
  double Rnd() override;
  int ThrownFace(int face) override;

  void Sound(double freq_hz, double duration_ticks) override;

  std::string Date() const override;
  std::unique_ptr<RecordFile> OpenRecordFile(const std::string& path, std::size_t record_length,
                                             int record_count) override;
  std::unique_ptr<RecordFile> OpenRecordFileForUpdate(const std::string& path,
                                                      std::size_t record_length,
                                                      int record_count) override;
  void ReportProblem(const std::string& line) override;

  bool RunCommandInterpreter() override;

  // ---- the console (Console.h)
  void PressKey(const KeyEvent& key) override;
  bool WouldTrap(const KeyEvent& key) const override;
  std::uint64_t TrapsVersion() const override { return traps_version_; }
  void SetPointer(int x, int y, int buttons) override;
  bool PointerShown() const override { return pointer_shown_; }
  Framebuffer& Display() override { return fb_; }
  const Framebuffer& Display() const override { return fb_; }
  const MachineConfig& Config() const override { return config_; }
  double TimeOfDay() override;

  // ---- recording (--record): from now on the keys and clicks that reach the game, the waits
  // between them and the faces drawn go to `path` as a script. False, with a one-line
  // `error`, when the file cannot be written.
  bool Record(const std::string& path, std::string& error);
  // Writes the wait since the last input and closes the recording. False when some of the
  // recording could not be written.
  bool EndRecording();

 private:
  int MatchTrap(const KeyEvent& key) const;  // trap number or 0
  void KeyReachedGame(const KeyEvent& key);
  void CheckTraps();
  void Poll(PollKind kind);
  // Ends the run (RunEnd) once a stop signal has been caught.
  void EndIfStopped();

  struct KeyTrap {
    std::function<void()> handler;
    bool enabled = false;
    bool running = false;
    int flag_byte = -1;  // user keys
    int scan_code = -1;
  };

  Backend& backend_;
  CommandInterpreter* interpreter_ = nullptr;  // while one runs
  int keys_typed_ = 0;                         // keys typed into it
  bool traps_held_ = false;
  std::uint64_t traps_version_ = 0;  // see TrapsVersion
  Framebuffer fb_;
  MachineConfig config_;
  Random random_;
  std::deque<std::string> keys_;
  KeyTrap traps_[kKeyTrapCount];
  std::deque<int> pending_traps_;
  double speaker_busy_until_ = 0;  // backend seconds
  long long last_clock_tick_ = -1;
  bool clock_read_since_empty_key_read_ = true;
  bool pointer_shown_ = false;
  bool lock_note_said_ = false;  // a file system without locks is said once a run
  PointerState pointer_;
  int read_buttons_ = 0;  // the buttons the game's last pointer read returned
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace pentoro
