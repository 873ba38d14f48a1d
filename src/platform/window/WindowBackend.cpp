// The window back end: SDL events, presentation, sound, full screen, hints in the title.
#include "platform/window/WindowBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "platform/devices/LocalTime.h"
#include "platform/host/StopSignals.h"
#include "platform/machine/Console.h"
#include "platform/machine/Machine.h"
#include "platform/realtime/Letterbox.h"
#include "platform/realtime/QuietStderr.h"
#include "platform/realtime/SpeakerDevice.h"
#include "platform/window/FrameView.h"
#include "platform/window/KeyMap.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPlacement.h"

namespace pentoro {

namespace {

// An idle wait still takes SDL's events this often: SDL keeps the X screen saver off from its
// event loop (every 30 s), and a quit signal that comes just before a sleep is seen then.
constexpr double kLongestSleepSeconds = 30;
// Presentation: faster than 120 frames a second buys nothing on any display; the bound
// matters where vsync does not pace the presentation. A wait for input alone still wakes at
// the clock's ticks for a second after the last event, so that a caller timing its key reads
// on a clock of its own (the window tests do) never waits long for a read to return; the game
// waiting for a player is asleep a second in. The tone that follows the one sounding goes to
// the device before the wait, and the wait's last millisecond, which the event wait cannot
// time, is slept exactly.
constexpr RealTimeBackend::Pacing kPacing{.min_frame_seconds = 1.0 / 120.0,
                                          .hints_at_every_poll = true,
                                          .wakeful_seconds = 1,
                                          .exact_wait_seconds = 0.001,
                                          .tones_ahead = true};
// Room left for the window's title bar when the default size is chosen.
constexpr int kDecorationAllowance = 64;

// The room a window has on the desktop, its title bar left out; zeros if it is not known.
WindowSize UsableSize() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
    usable.w = mode.w;
    usable.h = mode.h;
  }
  return {usable.w, std::max(0, usable.h - kDecorationAllowance)};
}

// The largest whole multiple of the 640x480 picture that fits the desktop.
WindowPlacement DefaultPlacement() {
  const WindowSize usable = UsableSize();
  const int by_width = usable.width / WindowBackend::kPictureWidth;
  const int by_height = usable.height / WindowBackend::kPictureHeight;
  const int scale = std::max(1, std::min(by_width, by_height));
  return {WindowBackend::kPictureWidth * scale, WindowBackend::kPictureHeight * scale, false};
}

// Whether the machine has a graphics device that OpenGL could run on (a DRM render node, or
// the proprietary NVIDIA driver's device).
bool HasGraphicsDevice() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return std::filesystem::exists("/dev/nvidiactl", ignored);
}

int ButtonBit(Uint8 sdl_button) {
  if (sdl_button == SDL_BUTTON_LEFT) return 1;
  if (sdl_button == SDL_BUTTON_RIGHT) return 2;
  return 0;
}

}  // namespace

std::unique_ptr<WindowBackend> WindowBackend::Create(std::string& reason) {
  std::unique_ptr<WindowBackend> backend(new WindowBackend);
  if (!backend->Start(reason)) return nullptr;
  return backend;
}

std::unique_ptr<Backend> OpenWindowBackend(std::string& reason) {
  return WindowBackend::Create(reason);
}

WindowBackend::WindowBackend()
    : RealTimeBackend(kPacing, LocalTimeOfDay(std::chrono::system_clock::now())) {}

bool WindowBackend::Start(std::string& reason) {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Without a graphics device OpenGL is a software rasteriser that maps some 60 MB of code
  // and presents slower than SDL's own software renderer, which draws the same picture into
  // the window's shared-memory image. SDL_RENDER_DRIVER in the environment still decides.
  if (!HasGraphicsDevice()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  {
    const QuietStderr quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      reason = SDL_GetError();
      return false;
    }
  }
  WatchStopSignals();
  // With no display SDL falls back to drawing into memory, which nobody would see.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    reason = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  // The size and full-screen state of the last run, the size made to fit this desktop.
  const WindowSize smallest{kPictureWidth / 4, kPictureHeight / 4};
  placement_path_ = WindowPlacementPath();
  stored_placement_ = LoadWindowPlacement(placement_path_);
  WindowPlacement wanted = DefaultPlacement();
  if (stored_placement_) {
    const WindowSize fit = FitWindowSize({stored_placement_->width, stored_placement_->height},
                                         UsableSize(), smallest);
    wanted = {fit.width, fit.height, stored_placement_->full_screen};
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, wanted.width,
                             wanted.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    reason = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, smallest.width, smallest.height);
  windowed_size_ = {wanted.width, wanted.height};
  if (wanted.full_screen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  view_ = FrameView::Create(window_, reason);
  if (!view_) return false;
  GrabKeyboardInFullScreen();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  if (const char* log = SDL_getenv("PENTORO_LATENCY_LOG"); log && *log) {
    latency_log_ = std::fopen(log, "w");
    if (!latency_log_) std::fprintf(stderr, "pentoro: cannot write %s\n", log);
  }

  std::string no_sound;
  speaker_ = SpeakerDevice::Open(no_sound);
  if (!speaker_)
    std::fprintf(stderr, "pentoro: no sound device (%s), playing silently\n", no_sound.c_str());
  return true;
}

WindowBackend::~WindowBackend() {
  EndStopWatch();
  if (latency_log_) std::fclose(latency_log_);
  speaker_.reset();
  view_.reset();
  if (window_) {
    SavePlacement();
    SDL_DestroyWindow(window_);
  }
  SDL_Quit();
}

bool WindowBackend::PlayTone(double freq_hz, double duration_seconds) {
  if (!speaker_) return false;
  speaker_->Start(freq_hz, duration_seconds);
  return true;
}

std::vector<double> WindowBackend::ToneStartLatencies() const {
  return speaker_ ? speaker_->StartLatencies() : std::vector<double>{};
}

void WindowBackend::PointerVisibility(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WindowBackend::WatchStopSignals() {
  const int signal_fd = StopSignalFd();
  if (signal_fd < 0 || pipe(stop_watch_end_) != 0) return;
  const int end_fd = stop_watch_end_[0];
  stop_watch_ = std::thread([signal_fd, end_fd] {
    pollfd fds[2] = {{signal_fd, POLLIN, 0}, {end_fd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    if (fds[0].revents != 0 && fds[1].revents == 0) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    }
  });
}

void WindowBackend::EndStopWatch() {
  if (stop_watch_.joinable()) {
    const char end = 1;
    while (write(stop_watch_end_[1], &end, 1) < 0) {
    }
    stop_watch_.join();
  }
  for (int& fd : stop_watch_end_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void WindowBackend::SleepUntil(Console& pc, double t) {
  const double remaining = std::min(t - Seconds(), kLongestSleepSeconds);
  if (remaining <= 0) return;
  const int ms = static_cast<int>(std::ceil(remaining * 1000.0));
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms) == 1) HandleEvent(pc, event);
}

void WindowBackend::TakeEvents(Console& pc) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(pc, event);
}

void WindowBackend::HandleEvent(Console& pc, const SDL_Event& event) {
  EventCame();
  switch (event.type) {
    case SDL_QUIT:
      throw RunEnd{kExitNormal};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw RunEnd{kExitNormal};
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          NoteWindowedSize();
          RedrawWhole();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          RedrawWhole();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      view_->DropTextures();
      RedrawWhole();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(pc, event.key);
      break;
    case SDL_TEXTINPUT:
      if (accept_text_) {
        for (const KeyEvent& key : MapTextInput(event.text.text, text_scan_, text_flags_))
          Deliver(pc, key);
      }
      break;
    case SDL_MOUSEMOTION:
      pointer_known_ = true;
      pointer_x_ = event.motion.x;
      pointer_y_ = event.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pointer_known_ = true;
      pointer_x_ = event.button.x;
      pointer_y_ = event.button.y;
      const int bit = ButtonBit(event.button.button);
      if (event.type == SDL_MOUSEBUTTONDOWN)
        PointerPressed(bit);
      else
        Buttons().Release(bit);
      break;
    }
    default:
      break;
  }
}

void WindowBackend::HandleKeyDown(Console& pc, const SDL_KeyboardEvent& key) {
  const MappedKey mapped = MapKeyDown(key.keysym);
  switch (mapped.action) {
    case KeyAction::kNone:
      break;
    case KeyAction::kText:
      accept_text_ = true;
      text_scan_ = mapped.key.scan;
      text_flags_ = mapped.key.flags;
      break;
    case KeyAction::kDeliver:
      accept_text_ = false;
      Deliver(pc, mapped.key);
      break;
    case KeyAction::kSwallow:
      accept_text_ = false;
      break;
    case KeyAction::kToggleFullScreen:
      accept_text_ = false;
      if (!key.repeat) ToggleFullScreen();
      break;
    case KeyAction::kToggleHints:
      accept_text_ = false;
      if (!key.repeat) ToggleHints();
      break;
    case KeyAction::kClose:
      throw RunEnd{kExitNormal};
  }
}

void WindowBackend::KeyDelivered(Console& pc, const KeyEvent& key) {
  if (latency_log_ && !pc.WouldTrap(key) && keys_pressed_.size() < Console::kKeyBufferSize)
    keys_pressed_.push_back(Seconds());
}

void WindowBackend::KeyTaken(Console& pc) {
  RealTimeBackend::KeyTaken(pc);
  if (keys_pressed_.empty()) return;
  keys_taken_.push_back({keys_pressed_.front(), pc.Display().ShownVersion()});
  keys_pressed_.pop_front();
}

void WindowBackend::LogLatencies() {
  if (keys_taken_.empty()) return;
  const double presented_at = Seconds();
  std::erase_if(keys_taken_, [&](const TakenKey& key) {
    if (key.shown_version >= PresentedVersion()) return false;
    std::fprintf(latency_log_, "key->present %.3f ms\n", (presented_at - key.pressed_at) * 1000);
    return true;
  });
  std::fflush(latency_log_);
}

std::optional<ModePoint> WindowBackend::PointerAt(const Framebuffer& fb) {
  if (!pointer_known_) return std::nullopt;
  int window_w = 0;
  int window_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  int out_w = 0;
  int out_h = 0;
  view_->OutputSize(out_w, out_h);
  if (window_w <= 0 || window_h <= 0 || out_w <= 0 || out_h <= 0) return std::nullopt;
  const Letterbox box(out_w, out_h, fb.Width(), fb.Height());
  // Window units to output pixels (they differ on HiDPI displays).
  return box.ToMode(pointer_x_ * static_cast<double>(out_w) / window_w,
                    pointer_y_ * static_cast<double>(out_h) / window_h);
}

void WindowBackend::RedrawWhole() {
  PresentAgain();
  view_->RedrawWhole();
}

void WindowBackend::Present(Console& pc) {
  view_->Present(pc.Display());
  LogLatencies();
}

bool WindowBackend::FullScreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowBackend::NoteWindowedSize() {
  // The size to come back to: that of the window when it is neither in full screen nor
  // maximized.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
  SDL_GetWindowSize(window_, &windowed_size_.width, &windowed_size_.height);
}

WindowPlacement WindowBackend::Placement() const {
  WindowSize size = windowed_size_;
  // The window's own size when it has it; the events that tell of a size come late around a
  // switch out of full screen.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0)
    SDL_GetWindowSize(window_, &size.width, &size.height);
  return {size.width, size.height, FullScreen()};
}

void WindowBackend::SavePlacement() {
  const WindowPlacement now = Placement();
  // Nothing is written while the window is as the file (or, without one, the default) has it.
  if (placement_path_.empty() || now == stored_placement_.value_or(DefaultPlacement())) return;
  std::string error;
  if (!SaveWindowPlacement(placement_path_, now, error))
    std::fprintf(stderr, "pentoro: %s\n", error.c_str());
}

void WindowBackend::ToggleFullScreen() {
  if (!FullScreen()) NoteWindowedSize();
  SDL_SetWindowFullscreen(window_, FullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  GrabKeyboardInFullScreen();
  RedrawWhole();
}

void WindowBackend::GrabKeyboardInFullScreen() {
  // In full screen the game has the keyboard to itself, so that Alt+Space and Alt+Tab reach
  // it and not the desktop; in a window the desktop keeps its keys (switching windows,
  // closing one), and Alt+Space reaches the game wherever the desktop leaves it alone.
  SDL_SetWindowKeyboardGrab(window_, FullScreen() ? SDL_TRUE : SDL_FALSE);
}

void WindowBackend::ShowHint(const std::string& text) {
  hint_text_ = text;
  SDL_SetWindowTitle(window_, Title().c_str());
}

std::string WindowBackend::Title() const {
  return hint_text_.empty() ? kTitle : std::string(kTitle) + " - " + hint_text_;
}

}  // namespace pentoro
