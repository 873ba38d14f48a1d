// Hostile input for the terminal front end: sessions of `pentoro --terminal` on pseudo-terminals
// of their own, each typed a seeded mix of byte soup, control sequences (well formed and not),
// mouse reports, keys of the game and window size changes, then ended with SIGTERM. A session
// fails when the game wrote a sanitizer report (or any other report on standard error that
// the game does not make), ended otherwise than by that SIGTERM or by its own exit, did not end
// at all, or left the terminal in its modes.
//
//   pty_fuzz --binary PENTORO [--sessions N] [--seconds S] [--jobs J] [--seed SEED] [--dir DIR]
//
// Session k types what seed SEED+k draws: `--seed SEED+k --sessions 1` types the same bytes
// again, with the same pauses (the game's own timing may still differ). A failing session's
// directory is kept (DIR/session-SEED+k: stderr.txt, and sent.bin, every byte typed).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
  std::string binary;
  int sessions = 12;
  double seconds = 3;
  int jobs = 6;
  std::uint64_t seed = 1;
  fs::path dir = fs::temp_directory_path() / "pentoro-pty-fuzz";
};

constexpr char kEnter[] = "\x1b[?1049h";
constexpr char kLeaveEnd[] = "\x1b[?25h\x1b[?1049l";

// What one session types: a chunk at a time, each after a pause.
class Typist {
 public:
  explicit Typist(std::uint64_t seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  std::string Chunk() {
    switch (Below(10)) {
      case 0:
        return Soup();
      case 1:
      case 2:
      case 3:
        return Sequence();
      case 4:
        return Mouse();
      case 5:
        return Utf8();
      default:
        return GameKeys();
    }
  }

 private:
  std::string Soup() {
    std::string s(static_cast<std::size_t>(1 + Below(48)), '\0');
    for (char& c : s) c = static_cast<char>(Below(4) == 0 ? "\x1b\x9b[;<?"[Below(6)] : Below(256));
    return s;
  }
  std::string Number() {
    switch (Below(6)) {
      case 0:
        return "";
      case 1:
        return std::string(static_cast<std::size_t>(1 + Below(24)),
                           static_cast<char>('0' + Below(10)));
      case 2:
        return "27";
      default:
        return std::to_string(Below(300));
    }
  }
  // A control sequence: an introducer, perhaps a private marker, parameters, perhaps
  // intermediate bytes or stray bytes, a final byte (or none), in every combination.
  std::string Sequence() {
    std::string s = Below(4) == 0 ? "\x9b" : "\x1b[";
    if (Below(5) == 0) s = std::string(static_cast<std::size_t>(1 + Below(3)), '\x1b') + s;
    if (Below(3) == 0) s += "<=>?"[Below(4)];
    const int parameters = Below(8) == 0 ? 10 + Below(20) : Below(5);
    for (int i = 0; i < parameters; ++i) s += (i ? ";" : "") + Number();
    if (Below(4) == 0) s += static_cast<char>(0x20 + Below(16));
    if (Below(10) == 0) s += static_cast<char>(Below(256));
    if (Below(12) != 0) s += static_cast<char>(0x40 + Below(64));
    if (Below(8) == 0)
      s += Below(2) ? "\x1bO" + std::string(1, static_cast<char>(Below(128))) : "\x1b]2;x\x07";
    return s;
  }
  std::string Mouse() {
    const auto coordinate = [&] { return Below(10) == 0 ? Number() : std::to_string(Below(200)); };
    static const int kButtons[] = {0, 1, 2, 3, 32, 35, 64, 65};
    const std::string button = Below(6) == 0 ? Number() : std::to_string(kButtons[Below(8)]);
    if (Below(5) == 0)  // the old form: three bytes after ESC [ M
      return "\x1b[M" + std::string(1, static_cast<char>(32 + Below(4))) +
             static_cast<char>(33 + Below(223)) + static_cast<char>(33 + Below(223));
    return "\x1b[<" + button + ";" + coordinate() + ";" + coordinate() + (Below(2) ? "M" : "m");
  }
  std::string Utf8() {
    static const char* kTexts[] = {"\xc3\xa9", "\xc3\x9b", "\xe2\x96\x88", "\xf0\x9f\x8e\xb2",
                                   "\xc3",     "\xe2\x96", "\xed\xa0\x80", "\xff\xfe"};
    return kTexts[Below(8)];
  }
  std::string GameKeys() {
    static const char* kKeys[] = {"1",      "2",      "Ann\r",   "\r",     "y",        "n",
                                  "R",      "S",      "C",       "N",      "U",        "P",
                                  "T",      "\x1b",   "\x1bOP",  "\x1bOQ", "\x1b[15~", "\x1b[24~",
                                  "\x1b[A", "\x1b[B", "\x1b[5~", "\x7f",   "\t",       "\x1b ",
                                  "\x03",   "\x1a",   "12345",   "a",      " "};
    return kKeys[Below(static_cast<int>(std::size(kKeys)))];
  }

  std::mt19937_64 random_;
};

struct Outcome {
  std::uint64_t seed = 0;
  bool failed = false;
  std::string why;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetSize(int master, int columns, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master, TIOCSWINSZ, &ws);
}

Outcome RunSession(const Settings& settings, std::uint64_t seed) {
  Outcome outcome;
  outcome.seed = seed;
  Typist typist(seed);
  const fs::path dir = settings.dir / ("session-" + std::to_string(seed));
  fs::remove_all(dir);
  fs::create_directories(dir);

  // Everything the child needs is made before fork: it only calls async-signal-safe
  // functions until exec.
  static const char* kTerms[] = {"xterm-256color", "xterm", "screen", "tmux-256color", "linux"};
  static const char* kModes[] = {"--terminal=symbols", "--terminal", "--terminal=sixel",
                                 "--terminal=kitty"};
  const std::vector<std::string> args = {settings.binary, kModes[typist.Below(4)], "--seed",
                                         std::to_string(seed)};
  std::vector<std::string> env_strings = {std::string("TERM=") + kTerms[typist.Below(5)],
                                          "COMSPEC=/bin/true",
                                          "SHELL=/bin/true",
                                          "SDL_AUDIODRIVER=dummy",
                                          "TMUX=",
                                          "STY="};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TERM=", 0) && entry.rfind("COMSPEC=", 0) && entry.rfind("SHELL=", 0) &&
        entry.rfind("SDL_AUDIODRIVER=", 0) && entry.rfind("TMUX=", 0) && entry.rfind("STY=", 0))
      env_strings.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string dir_text = dir.string();
  const std::string stderr_path = (dir / "stderr.txt").string();

  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    outcome.failed = true;
    outcome.why = "no pseudo-terminal";
    return outcome;
  }
  const std::string slave = ptsname(master);
  SetSize(master, 80 + typist.Below(120), 24 + typist.Below(40));
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || err < 0 || chdir(dir_text.c_str()) != 0) _exit(127);
    dup2(fd, 0), dup2(fd, 1), dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  std::string output, sent;
  int status = -1;
  bool exited = false;
  const auto pump = [&](int timeout_ms) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN)) {
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
  };
  const auto until = [&](double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!exited && Clock::now() < end) pump(10);
  };

  until(0.3);  // the game starts; what comes before it has taken the terminal is typed ahead
  const auto end = Clock::now() + std::chrono::duration<double>(settings.seconds);
  while (!exited && Clock::now() < end) {
    if (typist.Below(40) == 0) SetSize(master, 60 + typist.Below(160), 10 + typist.Below(60));
    const std::string chunk = typist.Chunk();
    sent += chunk;
    (void)!write(master, chunk.data(), chunk.size());
    until(typist.Below(4) == 0 ? 0.06 + typist.Below(60) / 1000.0 : typist.Below(15) / 1000.0);
  }
  const bool ended_early = exited;
  if (!exited) {
    kill(pid, SIGTERM);
    until(15);
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    outcome.failed = true;
    outcome.why = "did not end after SIGTERM";
  }
  close(master);

  const std::string errors = ReadWhole(dir / "stderr.txt");
  const bool by_term = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  const bool by_exit = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const std::size_t entered = output.rfind(kEnter);
  const bool restored =
      entered == std::string::npos || output.find(kLeaveEnd, entered) != std::string::npos;
  // What the game itself may say on standard error: the high-score file and the sound.
  std::string unexpected;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("pentoro: ", 0) != 0) unexpected += line + "\n";
  if (outcome.failed) {
  } else if (errors.find("Sanitizer") != std::string::npos ||
             errors.find("runtime error") != std::string::npos) {
    outcome.failed = true;
    outcome.why = "sanitizer report";
  } else if (!by_term && !(ended_early && by_exit)) {
    outcome.failed = true;
    outcome.why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(WEXITSTATUS(status));
  } else if (!restored) {
    outcome.failed = true;
    outcome.why = "terminal not restored";
  } else if (!unexpected.empty()) {
    outcome.failed = true;
    outcome.why = "unexpected standard error";
  }
  if (outcome.failed) {
    std::ofstream(dir / "sent.bin", std::ios::binary) << sent;
    std::ofstream(dir / "output.bin", std::ios::binary) << output;
  } else {
    fs::remove_all(dir);
  }
  return outcome;
}

[[noreturn]] void Usage() {
  std::fputs(
      "usage: pty_fuzz --binary PENTORO [--sessions N] [--seconds S] [--jobs J] [--seed SEED] "
      "[--dir DIR]\n",
      stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) Usage();
    const std::string value = argv[++i];
    if (flag == "--binary")
      settings.binary = value;
    else if (flag == "--sessions")
      settings.sessions = std::atoi(value.c_str());
    else if (flag == "--seconds")
      settings.seconds = std::atof(value.c_str());
    else if (flag == "--jobs")
      settings.jobs = std::atoi(value.c_str());
    else if (flag == "--seed")
      settings.seed = std::strtoull(value.c_str(), nullptr, 10);
    else if (flag == "--dir")
      settings.dir = value;
    else
      Usage();
  }
  if (settings.binary.empty() || settings.sessions < 1 || settings.jobs < 1 ||
      settings.seconds <= 0)
    Usage();
  signal(SIGPIPE, SIG_IGN);
  // The sessions run in directories of their own.
  settings.binary = fs::absolute(settings.binary).string();
  fs::create_directories(settings.dir);
  settings.dir = fs::absolute(settings.dir);

  std::atomic<int> next{0};
  std::mutex mutex;
  std::vector<Outcome> failures;
  std::vector<std::thread> workers;
  for (int j = 0; j < std::min(settings.jobs, settings.sessions); ++j) {
    workers.emplace_back([&] {
      for (int k; (k = next++) < settings.sessions;) {
        const Outcome outcome = RunSession(settings, settings.seed + static_cast<std::uint64_t>(k));
        if (!outcome.failed) continue;
        const std::lock_guard<std::mutex> lock(mutex);
        std::printf("seed %llu: %s (%s)\n", static_cast<unsigned long long>(outcome.seed),
                    outcome.why.c_str(),
                    (settings.dir / ("session-" + std::to_string(outcome.seed))).c_str());
        std::fflush(stdout);
        failures.push_back(outcome);
      }
    });
  }
  for (std::thread& w : workers) w.join();
  std::printf("%zu of %d sessions failed (seeds %llu to %llu, %g s each)\n", failures.size(),
              settings.sessions, static_cast<unsigned long long>(settings.seed),
              static_cast<unsigned long long>(settings.seed +
                                              static_cast<std::uint64_t>(settings.sessions) - 1),
              settings.seconds);
  return failures.empty() ? 0 : 1;
}
