// The web back end: the canvas, the page's keys and pointer, sleeping through ASYNCIFY.
#include "platform/web/WebBackend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/machine/Console.h"
#include "platform/realtime/Letterbox.h"
#include "platform/web/Page.h"
#include "platform/web/WebFileHold.h"
#include "platform/web/WebKeyMap.h"
#include "platform/window/Window.h"

namespace pentoro {

namespace {

// As in the window: presenting faster than 120 frames a second buys nothing on any display.
// Hints are asked for at key reads, where the decision at hand is known, as in the terminal.
// The tone that follows the one sounding goes to the speaker before the wait for that one, as
// in the window: the stream queues it behind, sample for sample, however late the page's
// sleep returns on a busy machine.
constexpr RealTimeBackend::Pacing kPacing{.min_frame_seconds = 1.0 / 120.0, .tones_ahead = true};
// How often the module wakes while sound is being rendered ahead.
constexpr double kSpeakerFeedSeconds = 0.01;

}  // namespace

// The web build's interactive front end is the page.
std::unique_ptr<Backend> OpenWindowBackend(std::string& reason) {
  (void)reason;
  page::MountStorage();
  return std::make_unique<WebBackend>();
}

WebBackend::WebBackend()
    : RealTimeBackend(kPacing, page::LocalTimeOfDay()), start_ms_(page::NowMs()) {}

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

bool WebBackend::PlayTone(double freq_hz, double duration_seconds) {
  speaker_.Start(freq_hz, duration_seconds);
  return true;
}

void WebBackend::PointerVisibility(bool visible) { page::SetPointerVisible(visible); }

double WebBackend::WakeBy() {
  return speaker_.Active() ? Seconds() + kSpeakerFeedSeconds : kForever;
}

void WebBackend::ShowHint(const std::string& text) { page::ShowHint(text); }

void WebBackend::SleepUntil(Console& pc, double t) {
  (void)pc;
  if (std::isinf(t)) {
    page::Wait(-1);
    return;
  }
  const double remaining = t - Seconds();
  if (remaining > 0) page::Wait(remaining * 1000.0);
}

void WebBackend::TakeEvents(Console& pc) {
  if (page::TakeInputNotice()) InputCame();
  if (page::TakeResized()) PresentAgain();
  std::string code;
  std::string key;
  int flags = 0;
  // F12 is the page's, as it is the window's: the game never sees it.
  while (page::TakeKey(code, key, flags))
    if (const std::optional<KeyEvent> mapped = MapBrowserKey(code, key, flags))
      Deliver(pc, *mapped);
  speaker_.Feed();
}

std::optional<ModePoint> WebBackend::PointerAt(const Framebuffer& fb) {
  const page::Pointer pointer = page::ReadPointer(true);
  Buttons().Press(pointer.pressed, Seconds());
  Buttons().SetHeld(pointer.held);
  if (!pointer.known) return std::nullopt;
  int out_w = 0;
  int out_h = 0;
  page::CanvasSize(out_w, out_h);
  if (out_w <= 0 || out_h <= 0) return std::nullopt;
  return Letterbox(out_w, out_h, fb.Width(), fb.Height()).ToMode(pointer.x, pointer.y);
}

void WebBackend::Present(Console& pc) {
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
  const Letterbox box(out_w, out_h, w, h);
  const PixelRect& picture = box.Picture();
  const WholeScale scale = box.Crisp();
  page::Present(rgba_.data(), w, h, scale.x, scale.y, picture.x, picture.y, picture.w, picture.h);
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
