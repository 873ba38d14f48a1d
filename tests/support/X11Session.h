// Runs programs against a private X server: Xvfb on a display it picks itself, child
// processes that are always stopped and reaped, screenshots through xwd and ImageMagick.
// Shared by the real-window tests and the window benchmarks (POSIX).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ScratchDir.h"

extern char** environ;

namespace x11session {

inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The tools the window tests need; empty if all are there, else the first one missing.
inline std::string MissingTool() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
    if (!HaveProgram(tool)) return tool;
  return {};
}

inline bool WaitFor(const std::function<bool()>& done, double seconds, double step = 0.05) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(step));
  }
}

// The directory of one window test or benchmark run, kept when the test fails.
class TempDir : public testing_support::ScratchDir {
 public:
  TempDir() : ScratchDir("pentoro-window") {}
};

struct Launch {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> env;  // set (empty value: unset)
  std::string cwd;
  std::string stdout_path = "/dev/null";
  std::string stderr_path = "/dev/null";
};

// A child process that is stopped (SIGTERM, then SIGKILL) and reaped when it goes.
class Child {
 public:
  explicit Child(const Launch& launch) {
    pid_ = fork();
    if (pid_ != 0) return;
    setpgid(0, 0);
    for (const auto& [name, value] : launch.env) {
      if (value.empty())
        unsetenv(name.c_str());
      else
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    const int out = open(launch.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(launch.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() {
    Reap(false);
    return pid_ > 0 && !status_;
  }
  // Waits up to `seconds` for the child to exit by itself.
  bool WaitExit(double seconds) {
    return WaitFor([&] { return !Running(); }, seconds, 0.02);
  }
  // SIGTERM, and SIGKILL to its whole process group if it has not gone within 5 seconds.
  // The exit status, or -1 if it had to be killed or never started.
  int Stop() {
    if (pid_ <= 0) return -1;
    if (stopped_) return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    stopped_ = true;
    if (Running()) {
      kill(pid_, SIGTERM);
      if (!WaitExit(5)) {
        kill(-pid_, SIGKILL);
        Reap(true);
      }
    }
    kill(-pid_, SIGKILL);  // anything it left behind in its group
    return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  // Processor time used so far by all its threads, in seconds (Linux /proc; nanoseconds
  // from schedstat, where the clock-tick counts of stat would be too coarse for an idle game).
  double CpuSeconds() const {
    double total = 0;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream schedstat(task.path() / "schedstat");
      double on_cpu_ns = 0;
      if (schedstat >> on_cpu_ns) total += on_cpu_ns * 1e-9;
    }
    return total;
  }
  // Context switches so far (voluntary and not) of all its threads: how often it woke up.
  long ContextSwitches() const {
    long total = 0;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream status(task.path() / "status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:"))
          total += std::atol(line.substr(line.find(':') + 1).c_str());
      }
    }
    return total;
  }

 private:
  void Reap(bool block) {
    if (pid_ <= 0 || status_) return;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) status_ = status;
  }

  pid_t pid_ = -1;
  bool stopped_ = false;
  std::optional<int> status_;
};

// Runs a shell command; its standard output, and whether it exited with status 0.
inline std::pair<bool, std::string> Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {false, {}};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  return {pclose(pipe) == 0, output};
}

// Xvfb on the first free display number; the display is ready once the object exists.
class Xvfb {
 public:
  explicit Xvfb(const std::string& screen = "1280x1024x24") {
    // The write end stays open across exec (no close-on-exec) for Xvfb to report its number.
    int fds[2];
    if (pipe(fds) != 0) return;
    Launch launch;
    launch.argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                   "-screen",   "0",          screen,
                   "-nolisten", "tcp",        "-noreset"};
    server_.emplace(launch);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (!number.empty() && number.find('\n') != std::string::npos)
      display_ = ":" + number.substr(0, number.find('\n'));
  }
  bool Ready() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  // A shell command run with this display.
  std::pair<bool, std::string> Run(const std::string& command) const {
    return Shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }
  // The id of the first window named `name`, or "".
  std::string FindWindow(const std::string& name) const {
    const auto [ok, out] = Run("xdotool search --name '^" + name + "$'");
    if (!ok || out.empty()) return {};
    return out.substr(0, out.find('\n'));
  }

 private:
  std::optional<Child> server_;
  std::string display_;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // 3 bytes a pixel
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// Any image file ImageMagick reads, through a binary PPM; nullopt if that fails.
inline std::optional<Image> ReadImage(const std::string& path) {
  const std::string ppm = path + ".ppm";
  if (!Shell("convert '" + path + "' -depth 8 'ppm:" + ppm + "' 2>/dev/null").first) return {};
  std::ifstream in(ppm, std::ios::binary);
  // The header's fields, skipping comments (ImageMagick writes the window's name as one).
  const auto field = [&in] {
    std::string token;
    while (in >> token && token[0] == '#') in.ignore(1 << 20, '\n');
    return token;
  };
  Image image;
  const std::string magic = field();
  image.width = std::atoi(field().c_str());
  image.height = std::atoi(field().c_str());
  const int maxval = std::atoi(field().c_str());
  in.get();
  if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return {};
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()),
          static_cast<std::streamsize>(image.rgb.size()));
  if (!in) return {};
  return image;
}

// The contents of window `id` (xwd reads them straight from the server).
inline std::optional<Image> Screenshot(const Xvfb& x, const std::string& id,
                                       const std::string& file) {
  if (!x.Run("xwd -silent -id " + id + " -out '" + file + "'").first) return {};
  return ReadImage(file);
}

}  // namespace x11session
