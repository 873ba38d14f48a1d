// Key press to the answering picture in the window front end, side by side with a minimal SDL2
// window (bench/peer/minimal_window.cpp) of the same size on the same renderer, both measured
// from the X server's side: the probe sends each key through XTEST and times until the X server
// reports (DAMAGE) that the window's contents changed. That covers the whole path: the event's
// delivery, the program waking, drawing, and the picture reaching the server.
//
// Each program is started fresh for every run, the runs alternate between the two, and each run
// types short names and erases them again at the game's name prompt (letters, then
// Backspaces), one key every 200 ms. The game's own log (PENTORO_LATENCY_LOG, event to the end
// of the present) is printed alongside. PENTORO_BENCH_RUNS sets the runs per program (4).
// Running the benchmark under taskset pins the X server, the programs and the probe alike.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/X11Session.h"

using namespace x11session;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// A connection to the X server that presses keys and watches one window's contents.
class Probe {
 public:
  explicit Probe(const std::string& display) : d_(XOpenDisplay(display.c_str())) {
    int major = 0;
    int minor = 0;
    int error_base = 0;
    int test_event = 0;
    if (!d_ || !XTestQueryExtension(d_, &test_event, &error_base, &major, &minor) ||
        !XDamageQueryExtension(d_, &damage_event_, &error_base)) {
      ok_ = false;
    }
  }
  ~Probe() {
    if (d_) XCloseDisplay(d_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  bool Ok() const { return ok_; }

  void Watch(Window window) {
    Unwatch();
    damage_ = XDamageCreate(d_, window, XDamageReportNonEmpty);
    XSync(d_, False);
  }
  // Before the window goes (which would take the watch with it).
  void Unwatch() {
    if (damage_) XDamageDestroy(d_, damage_);
    damage_ = 0;
    XSync(d_, False);
  }

  void Size(Window window, int& w, int& h) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(d_, window, &attributes);
    w = attributes.width;
    h = attributes.height;
  }

  // Presses and releases `keysym`; the seconds from the press to the first change of the
  // window's contents, or a negative value if none came within a second.
  double Key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(d_, keysym);
    // Whatever was drawn before the key does not count.
    XDamageSubtract(d_, damage_, None, None);
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent ignored;
      XNextEvent(d_, &ignored);
    }
    const double pressed = Now();
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XFlush(d_);
    double answered = -1;
    while (answered < 0 && Now() - pressed < 1.0) {
      while (XPending(d_)) {
        XEvent event;
        XNextEvent(d_, &event);
        if (event.type == damage_event_ + XDamageNotify && answered < 0) answered = Now();
      }
      if (answered >= 0) break;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, 5);
    }
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
    XFlush(d_);
    return answered < 0 ? -1 : answered - pressed;
  }

 private:
  Display* d_;
  bool ok_ = true;
  int damage_event_ = 0;
  Damage damage_ = 0;
};

struct Figures {
  std::vector<double> ms;           // every key
  std::vector<double> run_medians;  // one a run
  std::vector<double> logged_ms;    // the game's own log
  int missed = 0;
};

void Sleep(double seconds) {
  WaitFor([] { return false; }, seconds);
}

// Types `rounds` names of three letters, erasing each, into the window; each key's time in ms.
void TypeKeys(Probe& probe, Window window, int rounds, Figures& figures) {
  probe.Watch(window);
  std::vector<double> run;
  const KeySym letters[] = {XK_a, XK_b, XK_c};
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 6; ++i) {
      Sleep(0.2);
      const double s = probe.Key(i < 3 ? letters[i] : XK_BackSpace);
      if (s < 0)
        ++figures.missed;
      else
        run.push_back(s * 1000);
    }
  }
  probe.Unwatch();
  figures.ms.insert(figures.ms.end(), run.begin(), run.end());
  if (!run.empty()) figures.run_medians.push_back(Percentile(run, 0.5));
}

Window WindowId(const Xvfb& x, const std::string& name) {
  std::string id;
  if (!WaitFor([&] { return !(id = x.FindWindow(name)).empty(); }, 30, 0.05)) return 0;
  return static_cast<Window>(std::strtoul(id.c_str(), nullptr, 10));
}

void Focus(const Xvfb& x, Window window) {
  x.Run("xdotool windowfocus --sync " + std::to_string(window));
}

void Print(const char* what, const Figures& f) {
  std::printf(
      "  %-22s %5.2f ms median (run medians %.2f-%.2f), %.2f-%.2f ms quartiles, %.2f ms at the "
      "90th percentile, %zu keys%s\n",
      what, Percentile(f.ms, 0.5), Percentile(f.run_medians, 0), Percentile(f.run_medians, 1),
      Percentile(f.ms, 0.25), Percentile(f.ms, 0.75), Percentile(f.ms, 0.9), f.ms.size(),
      f.missed ? (" (" + std::to_string(f.missed) + " unanswered)").c_str() : "");
}

}  // namespace

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window key to picture: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window key to picture: Xvfb did not start\n");
    return 1;
  }
  Probe probe(x.Display());
  if (!probe.Ok()) {
    std::printf("window key to picture: the X server lacks XTEST or DAMAGE\n");
    return 1;
  }
  const char* runs_env = std::getenv("PENTORO_BENCH_RUNS");
  const int runs = std::max(1, runs_env ? std::atoi(runs_env) : 4);
  constexpr int kRounds = 8;  // 48 keys a run

  Figures game;
  Figures peer;
  for (int run = 0; run < runs; ++run) {
    int width = 0;
    int height = 0;
    {
      TempDir dir;
      const std::string log = dir / "latency.log";
      Launch launch;
      launch.argv = {PENTORO_BINARY, "--seed", "1"};
      launch.env = {{"DISPLAY", x.Display()},
                    {"SDL_AUDIODRIVER", "dummy"},
                    {"PENTORO_LATENCY_LOG", log},
                    {"XDG_CONFIG_HOME", dir / "config"}};
      launch.cwd = dir.Path().string();
      Child child(launch);
      const Window window = WindowId(x, "PC-Pentoro");
      if (!window) {
        std::printf("window key to picture: the game opened no window\n");
        return 1;
      }
      // The start-up and the first frames after the focus pass before the first key; the
      // player count takes the game to the name prompt.
      Sleep(1.5);
      Focus(x, window);
      Sleep(0.3);
      probe.Watch(window);
      probe.Key(XK_1);
      probe.Unwatch();
      Sleep(0.5);
      probe.Size(window, width, height);
      TypeKeys(probe, window, kRounds, game);
      Sleep(0.3);
      child.Stop();
      std::ifstream in(log);
      std::vector<double> logged;
      for (std::string line; std::getline(in, line);) {
        double value = 0;
        if (std::sscanf(line.c_str(), "key->present %lf ms", &value) == 1)
          game.logged_ms.push_back(value);
      }
    }
    {
      Launch launch;
      launch.argv = {PEER_WINDOW_BINARY, std::to_string(width), std::to_string(height)};
      launch.env = {{"DISPLAY", x.Display()}};
      Child child(launch);
      const Window window = WindowId(x, "minimal-sdl2-window");
      if (!window) {
        std::printf("window key to picture: the minimal window did not open\n");
        return 1;
      }
      Sleep(1.0);
      Focus(x, window);
      Sleep(0.3);
      TypeKeys(probe, window, kRounds, peer);
      child.Stop();
    }
  }
  if (game.ms.empty() || peer.ms.empty()) {
    std::printf("window key to picture: no key was answered\n");
    return 1;
  }
  std::printf("window key press to answering picture (XTEST to DAMAGE, %d runs each):\n", runs);
  Print("game:", game);
  Print("minimal SDL2 window:", peer);
  std::printf("  game's own log:        %5.2f ms median (event to the end of the present)\n",
              Percentile(game.logged_ms, 0.5));
  std::printf(
      "  ratio game / minimal window: %.2f (goal: within 1.3; and within a frame, 16.7 ms)\n",
      Percentile(game.ms, 0.5) / Percentile(peer.ms, 0.5));
  return 0;
}
