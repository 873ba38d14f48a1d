// The web back end: the canvas, the page's keys and pointer, sleeping through ASYNCIFY.
#include "platform/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/devices/PcKeyboard.h"
#include "platform/machine/Console.h"
#include "platform/realtime/Letterbox.h"
#include "platform/web/Page.h"
#include "platform/web/WebFileHold.h"
#include "platform/web/WebKeyMap.h"
#include "platform/window/Window.h"

namespace pentoro {

namespace {

// As in the window: asking the page for events more than once a millisecond only costs calls.
constexpr double kEventPollSeconds = 0.001;
// How often the module wakes while sound is being rendered ahead.
constexpr double kSpeakerFeedSeconds = 0.01;
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

// The web build's interactive front end is the page.
std::unique_ptr<Backend> OpenWindowBackend(std::string& reason) {
  (void)reason;
  page::MountStorage();
  return std::make_unique<WebBackend>();
}

WebBackend::WebBackend() : start_ms_(page::NowMs()), start_time_of_day_(page::LocalTimeOfDay()) {}

WebBackend::~WebBackend() { current_ = nullptr; }

// The page learns the status here: a program whose main returns after a yield to the browser
// never reaches the module's own exit handler.
void WebBackend::RunEnded(int status) {
  current_ = nullptr;
  dice_source_ = nullptr;
  page::GameEnded(status);
}

// Every tab of the page keeps its own copy of the storage: an update is held across tabs.
std::unique_ptr<FileHold> WebBackend::HoldSharedFile(const std::string& path) {
  return HoldStoredFile(path);
}

void WebBackend::SetDiceSource(std::function<ShownDice()> source) {
  dice_source_ = std::move(source);
}

std::string WebBackend::DiceText() {
  if (!current_ || !dice_source_) return {};
  const ShownDice dice = dice_source_();
  std::string faces;
  std::string marked;
  for (std::size_t i = 0; i < dice.faces.size(); ++i) {
    faces += (i ? "," : "") + std::to_string(dice.faces[i]);
    marked += (i ? "," : "") + std::string(dice.marked[i] ? "1" : "0");
  }
  return "{\"roll\":" + std::to_string(dice.roll) + ",\"faces\":[" + faces + "],\"marked\":[" +
         marked + "]}";
}

double WebBackend::Seconds() { return (page::NowMs() - start_ms_) / 1000.0; }

void WebBackend::Pump(Console& pc, PollKind kind) {
  current_ = &pc;
  if (kind != PollKind::kPointerRead) buttons_.OtherPoll();
  if (Seconds() - events_taken_at_ >= kEventPollSeconds) TakeEvents(pc);
  ReportPointer(pc, kind == PollKind::kPointerRead);
  PresentIfChanged(pc);
}

void WebBackend::NothingNew(Console& pc, PollKind kind, double next_tick_seconds) {
  current_ = &pc;
  PresentIfChanged(pc);
  if (kind == PollKind::kKeyRead) UpdateHint();
  // As in the window: one input lets the game answer it before the loop sleeps again.
  if (input_pending_) {
    input_pending_ = false;
  } else {
    double wake = std::min(next_tick_seconds, WakeLimit(pc));
    // Hints are asked for at key reads: only those wake for them.
    if (kind == PollKind::kKeyRead) wake = std::min(wake, hints_.NextAskAt());
    SleepUntil(wake);
  }
  TakeEvents(pc);
  ReportPointer(pc, kind == PollKind::kPointerRead);
  PresentIfChanged(pc);
}

void WebBackend::KeyTaken(Console& pc) {
  (void)pc;
  input_pending_ = true;
}

void WebBackend::WaitUntil(Console& pc, double t) {
  current_ = &pc;
  for (;;) {
    TakeEvents(pc);
    PresentIfChanged(pc);
    if (Seconds() >= t) return;
    SleepUntil(std::min(t, WakeLimit(pc)));
  }
}

void WebBackend::ToneStarted(double freq_hz, double duration_ticks, double duration_seconds) {
  (void)duration_ticks;
  speaker_.Start(freq_hz, duration_seconds);
}

void WebBackend::PointerVisibility(bool visible) { page::SetPointerVisible(visible); }

double WebBackend::WakeLimit(const Console& pc) {
  double wake = kForever;
  if (frames_.Pending(pc.Display())) wake = std::min(wake, frames_.NextAt());
  if (speaker_.Active()) wake = std::min(wake, Seconds() + kSpeakerFeedSeconds);
  return wake;
}

void WebBackend::UpdateHint() {
  if (const std::optional<std::string> text = hints_.Poll(Seconds())) page::ShowHint(*text);
}

void WebBackend::SleepUntil(double t) {
  if (std::isinf(t)) {
    page::Wait(-1);
    return;
  }
  const double remaining = t - Seconds();
  if (remaining > 0) page::Wait(remaining * 1000.0);
}

void WebBackend::TakeEvents(Console& pc) {
  events_taken_at_ = Seconds();
  if (page::TakeInputNotice()) input_pending_ = true;
  if (page::TakeResized()) frames_.Invalidate();
  std::string code;
  std::string key;
  int flags = 0;
  while (page::TakeKey(code, key, flags)) {
    if (const std::optional<KeyEvent> mapped = MapBrowserKey(code, key, flags)) {
      input_pending_ = true;
      // F12 is the page's, as it is the window's: the game never sees it.
      if (FrontEndKeyOf(*mapped) == FrontEndKey::kHints) {
        page::ShowHint(hints_.Toggle(Seconds()));
        continue;
      }
      pc.PressKey(*mapped);
    }
  }
  speaker_.Feed();
}

void WebBackend::ReportPointer(Console& pc, bool pointer_read) {
  // The page keeps the presses since the last call; the latch decides which read sees them.
  const page::Pointer pointer = page::ReadPointer(true);
  buttons_.Press(pointer.pressed, Seconds());
  buttons_.SetHeld(pointer.held);
  const int buttons = pointer_read ? buttons_.Read(Seconds()) : buttons_.Peek(Seconds());
  if (!pointer.known) return;
  int out_w = 0;
  int out_h = 0;
  page::CanvasSize(out_w, out_h);
  if (out_w <= 0 || out_h <= 0) return;
  const Framebuffer& fb = pc.Display();
  const ModePoint at =
      Letterbox(out_w, out_h, fb.Width(), fb.Height()).ToMode(pointer.x, pointer.y);
  pc.SetPointer(at.x, at.y, buttons);
}

void WebBackend::PresentIfChanged(Console& pc) {
  if (!frames_.Take(pc.Display(), Seconds())) return;

  const Framebuffer& fb = pc.Display();
  const int w = fb.Width();
  const int h = fb.Height();
  fb.RenderShown(rgb_);
  rgba_.resize(static_cast<std::size_t>(w * h * 4));
  for (std::size_t i = 0; i < rgb_.size() && i * 4 < rgba_.size(); ++i) {
    rgba_[i * 4] = static_cast<std::uint8_t>(rgb_[i] >> 16);
    rgba_[i * 4 + 1] = static_cast<std::uint8_t>(rgb_[i] >> 8);
    rgba_[i * 4 + 2] = static_cast<std::uint8_t>(rgb_[i]);
    rgba_[i * 4 + 3] = 255;
  }
  int out_w = 0;
  int out_h = 0;
  page::CanvasSize(out_w, out_h);
  const PixelRect picture = Letterbox(out_w, out_h, w, h).Picture();
  // As in the window: the smallest whole multiple at least as large as the picture, so that
  // the smooth step only shrinks a little and pixels stay crisp.
  const int sx = std::max(1, (picture.w + w - 1) / w);
  const int sy = std::max(1, (picture.h + h - 1) / h);
  page::Present(rgba_.data(), w, h, sx, sy, picture.x, picture.y, picture.w, picture.h);
}

}  // namespace pentoro

// For the page's tests and tools: the text on the shown page, as the headless text dump reads
// it (25 lines of 80 characters, UTF-8).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pentoro_shown_text() {
  static std::string text;
  const pentoro::Console* pc = pentoro::WebBackend::Current();
  text = pc ? pc->Display().TextDump() : std::string();
  return text.c_str();
}

// For the page's screen-reader text: the dice shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pentoro_shown_dice() {
  static std::string text;
  text = pentoro::WebBackend::DiceText();
  return text.c_str();
}
