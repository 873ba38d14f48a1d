// Tone start in the window front end, on SDL's disk audio driver under a private Xvfb: the
// time from the game's call of a tone after silence to its first sample reaching the device
// (the time the device asked for the buffer holding it, plus the sample's place in that
// buffer; the disk driver writes each buffer out as it gets it), and whether runs of short
// clicks given back to back still sound as one tone in the captured stream. Run on an idle
// machine and again with a busy loop on every core. Goal: within 10 ms, every run joined.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices/Fonts.h"
#include "platform/machine/Platform.h"
#include "platform/window/WindowBackend.h"
#include "support/X11Session.h"

using namespace x11session;

namespace {

constexpr int kRounds = 20;
constexpr int kClicksPerRun = 5;
constexpr int kRate = 48000;

// A busy loop on every core while it exists.
class Load {
 public:
  Load() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile std::uint64_t n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : children_) kill(pid, SIGKILL);
    for (const pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> children_;
};

struct Figures {
  std::vector<double> latencies_ms;  // tones after silence
  int runs_joined = 0;
  bool ok = false;
};

std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Lengths in samples of the stretches of sound in `s`: a tone at 800 or 1000 Hz is never
// near zero for more than a few samples until it stops.
std::vector<long> SoundRuns(const std::vector<std::int16_t>& s) {
  std::vector<long> runs;
  long start = -1;
  long quiet = 0;
  for (long i = 0; i < static_cast<long>(s.size()); ++i) {
    const bool loud = std::abs(static_cast<int>(s[static_cast<std::size_t>(i)])) > 1000;
    if (loud) {
      if (start < 0) start = i;
      quiet = 0;
    } else if (start >= 0 && ++quiet > 8) {
      runs.push_back(i - quiet - start + 1);
      start = -1;
    }
  }
  if (start >= 0) runs.push_back(static_cast<long>(s.size()) - quiet - start);
  return runs;
}

Figures Measure(const pentoro::Fonts& fonts, const TempDir& dir) {
  Figures figures;
  const std::string raw = dir / "audio.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  std::string reason;
  std::unique_ptr<pentoro::WindowBackend> backend = pentoro::WindowBackend::Create(reason);
  if (!backend || !backend->HasSound()) {
    std::printf("window tone start: no window or no disk audio (%s)\n", reason.c_str());
    return figures;
  }
  std::vector<double> latencies;
  {
    pentoro::Platform pc(*backend, fonts, pentoro::MachineConfig{});
    pc.Screen(9);
    // A pause as the game makes one: reading the clock until it has gone far enough.
    const auto idle = [&](double seconds) {
      const double until = backend->Seconds() + seconds;
      while (backend->Seconds() < until) pc.Timer();
    };
    idle(0.5);
    for (int round = 0; round < kRounds; ++round) {
      pc.Sound(1000, 1);
      idle(0.15);
      for (int i = 0; i < kClicksPerRun; ++i) pc.Sound(800, 0.15);
      idle(0.15);
    }
    latencies = backend->ToneStartLatencies();
  }
  backend.reset();  // closes the capture

  // The log has every tone in order; the beep and the first click of a run follow silence.
  const std::size_t per_round = 1 + kClicksPerRun;
  for (std::size_t i = 0; i < latencies.size(); ++i)
    if (i % per_round == 0 || i % per_round == 1)
      figures.latencies_ms.push_back(latencies[i] * 1e3);
  const double run_samples = kClicksPerRun * 0.15 * pentoro::Platform::kTickSeconds * kRate;
  for (const long run : SoundRuns(ReadSamples(raw)))
    if (std::abs(run - run_samples) < 100) ++figures.runs_joined;
  figures.ok = latencies.size() == kRounds * per_round;
  return figures;
}

void Report(const char* machine, Figures f) {
  if (!f.ok || f.latencies_ms.empty()) {
    std::printf("window tone start (%s): not every tone reached the device\n", machine);
    return;
  }
  std::sort(f.latencies_ms.begin(), f.latencies_ms.end());
  const auto at = [&](double share) {
    return f.latencies_ms[static_cast<std::size_t>(share * (f.latencies_ms.size() - 1))];
  };
  std::printf(
      "window tone start after silence (%s, disk driver): %.1f ms median, %.1f ms at the 90th "
      "percentile, %.1f ms at most over %zu tones; runs of %d clicks heard as one tone: %d of "
      "%d (goal: within 10 ms, all joined)\n",
      machine, at(0.5), at(0.9), f.latencies_ms.back(), f.latencies_ms.size(), kClicksPerRun,
      f.runs_joined, kRounds);
}

}  // namespace

int main() {
  if (const std::string tool = MissingTool(); !tool.empty()) {
    std::printf("window tone start: skipped, %s is not installed\n", tool.c_str());
    return 0;
  }
  std::string error;
  const std::optional<pentoro::Fonts> fonts =
      pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
  if (!fonts) {
    std::printf("window tone start: %s\n", error.c_str());
    return 1;
  }
  const Xvfb x;
  if (!x.Ready()) {
    std::printf("window tone start: Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  Report("idle machine", Measure(*fonts, dir));
  {
    const Load load;
    Report("every core busy", Measure(*fonts, dir));
  }
  return 0;
}
