// The web page around the module, as the web back end sees it. Each call crosses into the
// page's script (web/src/page.js, the object it hands the module as `page`); nothing else in
// the C++ code touches JavaScript.
#pragma once

#include <cstdint>
#include <string>

namespace pentoro::page {

// Milliseconds of the page's monotonic clock.
double NowMs();
// The browser's local time of day, in seconds since local midnight.
double LocalTimeOfDay();

// The next key press the page has queued: its KeyboardEvent code and key and the keyboard
// flag byte. False when none is waiting.
bool TakeKey(std::string& code, std::string& key, int& flags);
// Whether any input came (key, click, pointer movement) since the last call.
bool TakeInputNotice();
// Whether the canvas changed size since the last call.
bool TakeResized();

struct Pointer {
  bool known = false;  // the pointer has been over the canvas
  double x = 0;        // in canvas pixels
  double y = 0;
  int buttons = 0;  // bit 0 left, bit 1 right: held now or pressed since the last clear
  int held = 0;     // held now
  int pressed = 0;  // pressed since the last clear, whether released since or not
};
// `clear_pressed`: forget the presses since the last clear (they have been taken).
Pointer ReadPointer(bool clear_pressed);
void SetPointerVisible(bool visible);

// The canvas's size in device pixels.
void CanvasSize(int& w, int& h);
// Shows an RGBA frame of w x h pixels: scaled by nearest neighbour to (w * sx) x (h * sy),
// then smoothly into the rectangle (x, y, dest_w, dest_h) of the canvas, black around it.
void Present(const std::uint8_t* rgba, int w, int h, int sx, int sy, int x, int y, int dest_w,
             int dest_h);

// Yields to the browser until the next input event or until `ms` milliseconds have passed;
// ms < 0 waits for input alone.
void Wait(double ms);

// Web Audio: the output's sample rate, or 0 before the page may play sound (no user gesture
// yet); the output's clock in seconds; `count` samples to play from audio time `at`, `late`
// when the page was held up past the stream's lead, so that a gap comes before the block.
int AudioRate();
double AudioTime();
void PlayAudio(const float* samples, int count, double at, bool late);

// The advisor's hints (F12) on the page's hint line, outside the canvas: `text`, or no line
// for "".
void ShowHint(const std::string& text);

// The page's advisor module: the first call starts loading it (and its table, from the
// browser's storage or solved in a worker); it answers hints once ready.
enum class Advisor { kLoading, kReady, kFailed };
Advisor AdvisorState();
// The hint for the game's state dump, "" for none; only once the advisor is ready.
std::string AdvisorHint(const std::string& state_dump);

// The game has ended: the page says so.
void GameEnded();

// Mounts the browser's persistent storage as the current directory and loads what it holds.
// Everything written there is saved back after each write.
void MountStorage();

}  // namespace pentoro::page
