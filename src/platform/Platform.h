// The emulated PC as the game sees it: display adapter, mouse driver, keyboard with traps,
// time of day, random source, speaker, date and record files. The calls speak the game's
// language (BIOS modes, text rows and columns, clock ticks); a Backend decides how time passes
// and where input and output go. The game reaches the machine only through this class.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Backend.h"
#include "platform/Framebuffer.h"
#include "platform/Keys.h"
#include "platform/Random.h"
#include "platform/RecordFile.h"
#include "platform/Recorder.h"

namespace pentoro {

class CommandInterpreter;

enum class Adapter { kEga, kCga, kMda };

struct MachineConfig {
  Adapter adapter = Adapter::kEga;
  bool mouse = true;
  std::optional<std::uint64_t> seed;  // initial state of the random source
  std::optional<std::string> date;    // MM-DD-YYYY the game sees instead of today's
};

struct MouseResetResult {
  int status = 0;   // -1 (FFFFh) when a driver is installed, else 0
  int buttons = 0;  // number of buttons
};

struct PointerState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;        // pixels of the current mode
  int y = 0;
};

class Platform {
 public:
  static constexpr double kTickSeconds = 65536.0 / 1193182.0;  // one PC timer tick
  static constexpr int kKeyBufferSize = 15;
  static constexpr int kKeyTrapCount = 32;  // key trap numbers 1..31

  Platform(Backend& backend, const Fonts& fonts, const MachineConfig& config);

  // ---- display adapter
  // -1 when the adapter accepts BIOS mode `bios_mode` (6: two-colour, 13: 16-colour), else 0.
  int ProbeVideoMode(int bios_mode);
  // Selects game mode 9, 2 or 0 with a drawing and a shown page.
  void Screen(int mode, int draw_page = 0, int shown_page = 0);
  void Cls() { fb_.Clear(); }
  void SetColor(int fg, int bg) { fb_.SetColor(fg, bg); }
  void SetForeground(int fg) { fb_.SetForeground(fg); }
  void FillBox(float x1, float y1, float x2, float y2, int color) {
    fb_.FillBox(x1, y1, x2, y2, color);
  }
  void Circle(float cx, float cy, float r, int color) { fb_.Circle(cx, cy, r, color); }
  void Paint(float x, float y, int paint, int border) { fb_.Paint(x, y, paint, border); }
  void Locate(int row, int column) { fb_.Locate(row, column); }
  void Print(std::string_view s, bool end_line = false) { fb_.Print(s, end_line); }
  int CursorRow() const { return fb_.CursorRow(); }
  int CursorColumn() const { return fb_.CursorColumn(); }
  Framebuffer::Image GetImage(float x1, float y1, float x2, float y2) const {
    return fb_.GetImage(x1, y1, x2, y2);
  }
  void PutImage(float x, float y, const Framebuffer::Image& image) { fb_.PutImage(x, y, image); }

  // ---- mouse driver
  int MouseInstalled() const { return config_.mouse ? 1 : 0; }
  MouseResetResult MouseReset();  // also hides the pointer
  void MouseShow();
  void MouseHide();
  PointerState MouseState();  // a pointer-state read: input is taken and traps run

  // ---- keyboard: the next waiting key or "" (never blocks). Trapped keys never arrive here.
  std::string InKey();
  // Defines user key trap `key_number` (15..25) as the key with `scan_code` pressed while the
  // keyboard flag byte equals `flag_byte`.
  void DefineUserKey(int key_number, int flag_byte, int scan_code);
  // Key trap numbers: 1..10 F1..F10, 15..25 user keys.
  void OnKeyTrap(int key_number, std::function<void()> handler);
  void EnableKeyTrap(int key_number);

  // ---- time of day: seconds since midnight in whole timer ticks
  double Timer();
  // ---- random source
  void Randomize();  // mixes the clock into the generator; not a clock read of the game
  double Rnd();      // [0, 1)
  // A face the script queued for the next face draw (headless `<dice>`), if any.
  std::optional<int> QueuedFace() { return backend_.QueuedFace(); }
  // The face a die was given, for the recording.
  void FaceDrawn(int face) {
    if (recorder_) recorder_->FaceDrawn(face);
  }

  // ---- speaker: starts at once when silent, else when the tone sounding ends; returns when
  // the tone has started.
  void Sound(double freq_hz, double duration_ticks);

  // ---- date and files
  std::string Date() const;  // MM-DD-YYYY
  // Opens a record file and reads records 1..record_count; a problem is reported at once.
  std::unique_ptr<RecordFile> OpenRecordFile(const std::string& path, std::size_t record_length,
                                             int record_count);
  // The same for an update: the file is held for this program alone from the read until
  // Close() (another program opening it for update waits meanwhile), so that what others wrote
  // before is read and nothing they write is overwritten.
  std::unique_ptr<RecordFile> OpenRecordFileForUpdate(const std::string& path,
                                                      std::size_t record_length, int record_count);
  void ReportProblem(const std::string& line);  // the line as it stands, on standard error

  // ---- command interpreter: runs it on an 80x25 terminal shown in text mode 0 until it
  // ends; every key, function keys and Alt+Space included, goes to it meanwhile, and keys
  // waiting in the buffer are typed into it first. Starts from the text on the screen and the
  // cursor where it stands. False, with the display untouched, when it could not be started.
  bool RunCommandInterpreter();
  // While held, trapped keys arrive at key reads as plain keys and run no handler.
  void HoldKeyTraps(bool held) { traps_held_ = held; }

  // ---- recording (--record): from now on the keys and clicks that reach the game, the waits
  // between them and the faces drawn go to `path` as a script. False, with a one-line
  // `error`, when the file cannot be written.
  bool Record(const std::string& path, std::string& error);
  // Writes the wait since the last input and closes the recording. False when some of the
  // recording could not be written.
  bool EndRecording();

  // Ends the program with `status` (unwinds through the game as RunEnd).
  [[noreturn]] void EndProgram(int status);

  // ---- back-end side
  // A key press from the front end: runs as a trap when one is armed for it, else it goes
  // into the keyboard buffer (dropped when the buffer is full).
  void PressKey(const KeyEvent& key);
  bool WouldTrap(const KeyEvent& key) const;
  void SetPointer(int x, int y, int buttons);
  bool PointerShown() const { return pointer_shown_; }
  int TrapsRun() const { return traps_run_; }
  Framebuffer& Display() { return fb_; }
  const Framebuffer& Display() const { return fb_; }
  const MachineConfig& Config() const { return config_; }
  double TimeOfDay();  // unquantised, for the back ends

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
  PointerState pointer_;
  int read_buttons_ = 0;  // the buttons the game's last pointer read returned
  int traps_run_ = 0;
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace pentoro
