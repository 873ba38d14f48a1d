// Runs the game on one case in a directory of its own, and keeps, loads and shrinks cases.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Monkey.h"

extern char** environ;

namespace monkey {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path NewDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pentoro-monkey-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed: " + templ);
  return templ;
}

std::string FaultKind(const std::vector<std::string>& faults) {
  if (faults.empty()) return {};
  return faults.front().substr(0, faults.front().find(':'));
}

}  // namespace

namespace {

// Starts one game on `c` in `dir` with the files of instance `k` (0: the case itself).
pid_t Launch(const std::string& binary, const Case& c, int k, const fs::path& dir,
             const RunOptions& options) {
  const std::string suffix = k == 0 ? "" : "-" + std::to_string(k);
  WriteFile(dir / ("script" + suffix + ".txt"), c.Script());
  // Everything the child needs is made before the fork: between fork and exec it may only
  // make async-signal-safe calls, as other threads may be running cases too.
  std::vector<std::string> args = {
      fs::absolute(binary).string(), "--headless",   "--script",
      "script" + suffix + ".txt",    "--dump-state", "state" + suffix + ".json"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "COMSPEC=", 8) != 0) env_strings.emplace_back(*e);
  env_strings.push_back("COMSPEC=" + options.comspec);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir_text = dir.string();
  const std::string err_name = "stderr" + suffix + ".txt";
  const auto alarm_seconds = static_cast<unsigned>(std::ceil(options.wall_seconds));

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(dir_text.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    close(in), close(out), close(err);
    // The alarm outlives exec: a run that hangs is ended by its SIGALRM.
    alarm(alarm_seconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

RunResult Reap(pid_t pid, int k, const fs::path& dir, std::chrono::steady_clock::time_point start) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  RunResult run;
  run.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(raw)) {
    run.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    run.signal = WTERMSIG(raw);
    run.hung = run.signal == SIGALRM;
  }
  const std::string suffix = k == 0 ? "" : "-" + std::to_string(k);
  run.stderr_text = ReadFile(dir / ("stderr" + suffix + ".txt")).value_or("");
  run.state_text = ReadFile(dir / ("state" + suffix + ".json")).value_or("");
  return run;
}

}  // namespace

RunResult Run(const std::string& binary, const Case& c, const RunOptions& options) {
  const fs::path dir = NewDirectory();
  if (c.cnf) WriteFile(dir / "pentoro.cnf", *c.cnf);
  // The case and the others with it start together and share the directory.
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids = {Launch(binary, c, 0, dir, options)};
  for (std::size_t k = 0; k < c.others.size(); ++k)
    pids.push_back(Launch(binary, c.others[k], static_cast<int>(k + 1), dir, options));
  RunResult run = Reap(pids[0], 0, dir, start);
  for (std::size_t k = 1; k < pids.size(); ++k)
    run.others.push_back(Reap(pids[k], static_cast<int>(k), dir, start));
  for (const RunResult& other : run.others)
    run.wall_seconds = std::max(run.wall_seconds, other.wall_seconds);
  run.cnf = ReadFile(dir / "pentoro.cnf");
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return run;
}

void Save(const Case& c, const fs::path& dir) {
  fs::create_directories(dir);
  WriteFile(dir / (c.name + ".script"), c.Script());
  std::string flags;
  for (const std::string& f : c.flags) flags += (flags.empty() ? "" : " ") + f;
  WriteFile(dir / (c.name + ".flags"), flags + "\n");
  if (c.cnf) WriteFile(dir / (c.name + ".cnf"), *c.cnf);
  for (const Case& other : c.others) Save(other, dir);  // named NAME+1, NAME+2, ...
}

Case Load(const fs::path& script_path) {
  Case c;
  c.name = script_path.stem().string();
  const std::optional<std::string> script = ReadFile(script_path);
  if (!script) throw std::runtime_error("cannot read " + script_path.string());
  // Tokens never hold blanks except inside angle brackets.
  std::string token;
  bool inside = false;
  for (char ch : *script) {
    const bool blank = ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
    if (blank && !inside) {
      if (!token.empty()) c.tokens.push_back(std::move(token));
      token.clear();
      continue;
    }
    if (ch == '<') inside = true;
    if (ch == '>') inside = false;
    token += ch;
  }
  if (!token.empty()) c.tokens.push_back(token);
  fs::path flags_path = script_path;
  flags_path.replace_extension(".flags");
  std::istringstream flags(ReadFile(flags_path).value_or(""));
  for (std::string f; flags >> f;) c.flags.push_back(f);
  fs::path cnf_path = script_path;
  cnf_path.replace_extension(".cnf");
  c.cnf = ReadFile(cnf_path);
  for (std::size_t k = 1;; ++k) {
    const fs::path other =
        script_path.parent_path() / (c.name + "+" + std::to_string(k) + ".script");
    if (!fs::exists(other)) break;
    c.others.push_back(Load(other));
  }
  return c;
}

Case Minimize(const std::string& binary, const Case& c, const RunOptions& options) {
  const std::string kind = FaultKind(Check(c, Run(binary, c, options), options));
  if (kind.empty()) return c;
  auto still_fails = [&](const Case& trial) {
    return FaultKind(Check(trial, Run(binary, trial, options), options)) == kind;
  };
  Case best = c;
  // Optional flags and the placed file first: a case without them is easier to read.
  for (const char* flag : {"--clock", "--date"}) {
    for (std::size_t i = 0; i + 1 < best.flags.size(); ++i) {
      if (best.flags[i] != flag) continue;
      Case trial = best;
      trial.flags.erase(trial.flags.begin() + static_cast<std::ptrdiff_t>(i),
                        trial.flags.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      if (still_fails(trial)) best = trial;
      break;
    }
  }
  if (best.cnf) {
    Case trial = best;
    trial.cnf.reset();
    if (still_fails(trial)) best = trial;
  }
  for (std::size_t chunk = std::max<std::size_t>(best.tokens.size() / 2, 1); chunk >= 1;) {
    bool dropped = false;
    for (std::size_t at = 0; at < best.tokens.size();) {
      Case trial = best;
      const auto first = trial.tokens.begin() + static_cast<std::ptrdiff_t>(at);
      trial.tokens.erase(
          first, first + static_cast<std::ptrdiff_t>(std::min(chunk, trial.tokens.size() - at)));
      if (still_fails(trial)) {
        best = std::move(trial);
        dropped = true;
      } else {
        at += chunk;
      }
    }
    if (!dropped) {
      if (chunk == 1) break;
      chunk /= 2;
    }
  }
  return best;
}

}  // namespace monkey
