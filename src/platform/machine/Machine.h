// The emulated PC as the game sees it: display adapter, mouse driver, keyboard with traps, time
// of day, random source, speaker, date and record files, in the game's own terms (BIOS modes,
// text rows and columns, clock ticks). The game reaches the machine only through this
// interface; Platform implements it, and the back ends drive the same machine from the other
// side (Console.h).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/devices/Framebuffer.h"
#include "platform/machine/RunEnd.h"
#include "platform/record/RecordFile.h"

namespace pentoro {

struct MouseResetResult {
  int status = 0;   // -1 (FFFFh) when a driver is installed, else 0
  int buttons = 0;  // number of buttons
};

struct PointerState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;        // pixels of the current mode
  int y = 0;
};

class Machine {
 public:
  static constexpr double kTickSeconds = 65536.0 / 1193182.0;  // one PC timer tick

  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- display adapter
  // -1 when the adapter accepts BIOS mode `bios_mode` (6: two-colour, 13: 16-colour), else 0.
  virtual int ProbeVideoMode(int bios_mode) = 0;
  // Selects game mode 9, 2 or 0 with a drawing and a shown page.
  virtual void Screen(int mode, int draw_page = 0, int shown_page = 0) = 0;
  virtual void Cls() = 0;
  virtual void SetColor(int fg, int bg) = 0;
  virtual void SetForeground(int fg) = 0;
  virtual int Foreground() const = 0;  // the text colour set last
  virtual void FillBox(float x1, float y1, float x2, float y2, int color) = 0;
  virtual void Circle(float cx, float cy, float r, int color) = 0;
  virtual void Paint(float x, float y, int paint, int border) = 0;
  virtual void Locate(int row, int column) = 0;
  virtual void Print(std::string_view s, bool end_line = false) = 0;
  virtual int CursorRow() const = 0;
  virtual int CursorColumn() const = 0;
  virtual Framebuffer::Image GetImage(float x1, float y1, float x2, float y2) const = 0;
  virtual void PutImage(float x, float y, const Framebuffer::Image& image) = 0;

  // ---- mouse driver
  virtual int MouseInstalled() const = 0;
  virtual MouseResetResult MouseReset() = 0;  // also hides the pointer
  virtual void MouseShow() = 0;
  virtual void MouseHide() = 0;
  virtual PointerState MouseState() = 0;  // a pointer-state read: input is taken and traps run

  // ---- keyboard: the next waiting key or "" (never blocks). Trapped keys never arrive here.
  virtual std::string InKey() = 0;
  // Defines user key trap `key_number` (15..25) as the key with `scan_code` pressed while the
  // keyboard flag byte equals `flag_byte`.
  virtual void DefineUserKey(int key_number, int flag_byte, int scan_code) = 0;
  // Key trap numbers: 1..10 F1..F10, 15..25 user keys.
  virtual void OnKeyTrap(int key_number, std::function<void()> handler) = 0;
  virtual void EnableKeyTrap(int key_number) = 0;
  // While held, trapped keys arrive at key reads as plain keys and run no handler.
  virtual void HoldKeyTraps(bool held) = 0;

  // ---- time of day: seconds since midnight in whole timer ticks
  virtual double Timer() = 0;
  // ---- random source
  virtual void Randomize() = 0;  // mixes the clock into the generator; not a clock read
  virtual double Rnd() = 0;      // [0, 1)
  // A die was thrown and the game drew `face` for it: the face it gets, which is the one a
  // script queued for this throw (headless `<dice>`) where there is one, else `face`. The
  // recording notes the face it gets.
  virtual int ThrownFace(int face) = 0;

  // ---- speaker: starts at once when silent, else when the tone sounding ends; returns when
  // the tone has started.
  virtual void Sound(double freq_hz, double duration_ticks) = 0;

  // ---- date and files
  virtual std::string Date() const = 0;  // MM-DD-YYYY
  // Opens a record file and reads records 1..record_count; a problem is reported at once.
  virtual std::unique_ptr<RecordFile> OpenRecordFile(const std::string& path,
                                                     std::size_t record_length,
                                                     int record_count) = 0;
  // The same for an update: the file is held for this program alone from the read until
  // Close() (another program opening it for update waits meanwhile), so that what others wrote
  // before is read and nothing they write is overwritten.
  virtual std::unique_ptr<RecordFile> OpenRecordFileForUpdate(const std::string& path,
                                                              std::size_t record_length,
                                                              int record_count) = 0;
  virtual void ReportProblem(const std::string& line) = 0;  // as it stands, on standard error

  // ---- command interpreter: runs it on an 80x25 terminal shown in text mode 0 until it
  // ends; every key, function keys and Alt+Space included, goes to it meanwhile, and keys
  // waiting in the buffer are typed into it first. Starts from the text on the screen and the
  // cursor where it stands. False, with the display untouched, when it could not be started.
  virtual bool RunCommandInterpreter() = 0;

  // Ends the program with `status` (unwinds through the game as RunEnd).
  [[noreturn]] void EndProgram(int status) { throw RunEnd{status}; }

 protected:
  ~Machine() = default;
};

}  // namespace pentoro
