// Runs the game in symbol mode under a private tmux server: keys with send-keys, the pane's
// cells and colours with capture-pane, and the terminal's settings (stty -a) before and after.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tmuxtest {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Output and exit status of a shell command.
inline std::pair<int, std::string> Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {-1, out};
  char buffer[65536];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// One cell of the pane: its character and the colours it is drawn in (-1: the default).
struct Cell {
  std::string text = " ";
  long fg = -1;
  long bg = -1;
  // The colour a viewer sees in the middle of the cell, when the cell is of one colour.
  long Solid() const {
    if (text == " ") return bg;
    if (text == "\u2588") return fg;
    return fg == bg ? fg : -2;
  }
};
using Screen = std::vector<std::vector<Cell>>;

// Parses capture-pane -p -e output: SGR colours and UTF-8 characters. A palette colour N (of
// 256, or of the 16 ANSI colours, 8..15 the bright ones) reads as 0x1000000 + N.
inline Screen ParseCapture(const std::string& text) {
  Screen screen;
  std::istringstream in(text);
  std::string line;
  long fg = -1, bg = -1;
  while (std::getline(in, line)) {
    std::vector<Cell> row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') {
          std::vector<long> args;
          std::stringstream params(line.substr(i + 2, end - i - 2));
          std::string item;
          while (std::getline(params, item, ';'))
            args.push_back(item.empty() ? 0 : std::stol(item));
          if (args.empty()) args.push_back(0);
          for (std::size_t k = 0; k < args.size(); ++k) {
            const long a = args[k];
            if (a == 0)
              fg = bg = -1;
            else if (a == 39)
              fg = -1;
            else if (a == 49)
              bg = -1;
            else if ((a == 38 || a == 48) && k + 4 < args.size() + 0 && args[k + 1] == 2) {
              const long rgb = (args[k + 2] << 16) | (args[k + 3] << 8) | args[k + 4];
              (a == 38 ? fg : bg) = rgb;
              k += 4;
            } else if ((a == 38 || a == 48) && k + 2 < args.size() && args[k + 1] == 5) {
              (a == 38 ? fg : bg) = 0x1000000 + args[k + 2];
              k += 2;
            } else if ((a >= 30 && a <= 37) || (a >= 90 && a <= 97)) {
              fg = 0x1000000 + (a >= 90 ? a - 90 + 8 : a - 30);
            } else if ((a >= 40 && a <= 47) || (a >= 100 && a <= 107)) {
              bg = 0x1000000 + (a >= 100 ? a - 100 + 8 : a - 40);
            }
          }
        }
        i = end + 1;
        continue;
      }
      const auto c = static_cast<unsigned char>(line[i]);
      const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      row.push_back({line.substr(i, n), fg, bg});
      i += n;
    }
    screen.push_back(row);
  }
  return screen;
}

// A tmux server of its own, its socket in the test's directory, with one pane running the
// game; stopped in the destructor.
class Session {
 public:
  Session(const fs::path& dir, const std::string& game_command, int columns, int rows)
      : dir_(dir), socket_(Quote((dir / "tmux.sock").string())) {
    // The wrapper notes the terminal's settings before and after, the game's process id and
    // its exit status, then keeps the pane open.
    std::ofstream(dir_ / "run.sh") << "stty -a > before.txt\n"
                                   << "sh -c 'echo $$ > pid.txt; exec " << game_command << "'\n"
                                   << "echo $? > status.txt\n"
                                   << "stty -a > after.txt\n"
                                   << "touch done.txt\n"
                                   << "exec sleep 600\n";
    const std::string command = "cd " + Quote(dir_.string()) + " && tmux -S " + socket_ +
                                " -f /dev/null new-session -d -x " + std::to_string(columns) +
                                " -y " + std::to_string(rows) + " " +
                                Quote("cd " + Quote(dir_.string()) + " && sh run.sh");
    started_ = Run(command).first == 0;
  }
  // The server's end hangs up the game's terminal; a game still running a moment later (seen
  // in the sanitizer build, whose leak check at exit can spin after a hang-up) is killed, so
  // that no test leaves a process behind that takes a core from the tests after it.
  ~Session() {
    const int pid = Exited() ? 0 : GamePid();
    Run("tmux -S " + socket_ + " kill-server");
    if (pid <= 0) return;
    for (int i = 0; i < 40 && kill(pid, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Started() const { return started_; }
  std::string Tmux(const std::string& args) const {
    return Run("tmux -S " + socket_ + " " + args).second;
  }
  std::string CaptureText() const { return Tmux("capture-pane -p"); }
  Screen Capture() const { return ParseCapture(Tmux("capture-pane -p -e -N")); }
  void Keys(const std::string& tmux_keys) const { Tmux("send-keys " + tmux_keys); }
  void Type(const std::string& text) const { Tmux("send-keys -l " + Quote(text)); }
  // A press and release of the left button on the terminal cell (0-based), as SGR mouse
  // reports typed into the pane.
  void Click(int column, int row) const {
    std::string hex;
    for (const char* end : {"M", "m"}) {
      const std::string report =
          "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1) + end;
      for (unsigned char c : report) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02x ", c);
        hex += byte;
      }
    }
    Keys("-H " + hex);
  }
  // Waits until the pane has stayed the same for a moment (given up after a while).
  void Settle() const {
    std::string last = CaptureText();
    auto since = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
          const std::string now = CaptureText();
          if (now != last) last = now, since = std::chrono::steady_clock::now();
          return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400);
        },
        10);
  }
  void Resize(int columns, int rows) const {
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  fs::path File(const std::string& name) const { return dir_ / name; }
  bool Exited() const { return fs::exists(dir_ / "done.txt"); }
  int Status() const { return std::atoi(ReadText(dir_ / "status.txt").c_str()); }
  int GamePid() const { return std::atoi(ReadText(dir_ / "pid.txt").c_str()); }

 private:
  fs::path dir_;
  std::string socket_;
  bool started_ = false;
};

}  // namespace tmuxtest
