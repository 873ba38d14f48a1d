// The terminal front end on a pseudo-terminal in the two symbol modes (the text grid and the
// sextant picture): the time from a key press
// written to the terminal to the picture that answers it read back whole (a letter of the name
// typed, then erased, twenty times), at 80x25 and 160x50 cells, on an idle machine and on one
// with a busy process on every processor (the goals: under 5 ms at 80x25, under 10 ms at
// 160x50, loaded); and the processor time the game uses while it waits for a key, against a
// process that busy-waits for as long (the window's goal: under 0.5% of the busy-wait).
//
//   terminal_latency_cpu [BINARY]     the game built with the benchmark by default
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/Pty.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// Processor time of every thread of `pid`, from the scheduler's nanosecond counts.
double ProcessCpuSeconds(int pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns * 1e-9;
  }
  return total;
}

double BusyWaitCpu(double seconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
    }
    _exit(0);
  }
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec * 1e-6;
}

// A busy-waiting process on every processor, ended when this goes.
class Load {
 public:
  Load() {
    const long n = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (const pid_t pid : pids_) kill(pid, SIGKILL);
    for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;
  std::size_t Size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

bool Latency(const std::string& binary, const fs::path& dir, const std::string& mode, int columns,
             int rows, bool loaded) {
  ptytest::PtyGame game({binary, "--terminal=" + mode, "--seed", "1"},
                        {"TERM=xterm-256color", "COLORTERM=truecolor", "SDL_AUDIODRIVER=dummy"},
                        dir.string(), columns, rows);
  game.ReadUntilQuiet(0.5, 10);
  game.Send("2");
  game.ReadUntilQuiet(0.5, 10);
  std::unique_ptr<Load> load;
  if (loaded) load = std::make_unique<Load>();
  std::vector<double> first_ms, whole_ms;
  for (int i = 0; i < 20; ++i) {
    const std::size_t before = game.Output().size();
    const auto sent = std::chrono::steady_clock::now();
    game.Send(i % 2 == 0 ? "A" : "\x7f");
    if (!game.ReadUntil("\x1b[", before, 5)) break;
    const auto first = std::chrono::steady_clock::now();
    // The update ends with the colours reset; it is whole once nothing follows for 30 ms.
    game.ReadUntilQuiet(0.03, 5);
    const auto whole = std::chrono::steady_clock::now() - std::chrono::milliseconds(30);
    first_ms.push_back(std::chrono::duration<double, std::milli>(first - sent).count());
    whole_ms.push_back(std::chrono::duration<double, std::milli>(whole - sent).count());
  }
  const std::string where =
      mode + ", " + std::to_string(columns) + "x" + std::to_string(rows) +
      (load ? ", " + std::to_string(load->Size()) + " busy processes" : std::string(", idle"));
  if (first_ms.empty()) {
    std::printf("terminal latency (%s): the game did not answer\n", where.c_str());
    return false;
  }
  std::sort(first_ms.begin(), first_ms.end());
  std::sort(whole_ms.begin(), whole_ms.end());
  std::printf(
      "terminal latency (%s): key to first byte of the picture: median %.2f ms, max %.2f ms; "
      "to the picture written whole: median %.2f ms, max %.2f ms (%zu keys)\n",
      where.c_str(), first_ms[first_ms.size() / 2], first_ms.back(), whole_ms[whole_ms.size() / 2],
      whole_ms.back(), whole_ms.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : PENTORO_BINARY;
  const testing_support::ScratchDir scratch("pentoro-bench");
  const fs::path& dir = scratch.Path();
  bool answered = true;
  for (const char* mode : {"symbols", "sextants"})
    for (const bool loaded : {false, true})
      for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{160, 50}})
        answered = Latency(binary, dir, mode, columns, rows, loaded) && answered;
  if (!answered) return 1;
  // Without a sound device, and with SDL's dummy device (its thread pulls silence all along).
  for (const char* driver : {"none", "dummy"}) {
    ptytest::PtyGame game(
        {binary, "--terminal=symbols", "--seed", "1"},
        {"TERM=xterm-256color", "COLORTERM=truecolor", std::string("SDL_AUDIODRIVER=") + driver},
        dir.string(), 160, 50);
    constexpr double kMeasureSeconds = 10;
    game.ReadUntilQuiet(7, 7);  // start-up and the reminder 5 s into the prompt
    const double before = ProcessCpuSeconds(game.Pid());
    const double busy = BusyWaitCpu(kMeasureSeconds);
    game.ReadUntilQuiet(0.1, 0.1);
    const double used = ProcessCpuSeconds(game.Pid()) - before;
    std::printf(
        "terminal idle CPU (audio %s): %.4f s of processor time in %.0f s waiting for a key "
        "(%.3f%% of a busy-wait's %.2f s)\n",
        driver, used, kMeasureSeconds, busy > 0 ? 100 * used / busy : -1.0, busy);
  }
  return 0;
}
