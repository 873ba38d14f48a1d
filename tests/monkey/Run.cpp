// Runs the game on one case in a directory of its own, and keeps, loads and shrinks cases.
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Monkey.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

namespace monkey {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives nullopt, while an empty file gives an empty string, so callers
// can tell a missing pentoro.cnf from an empty one. Binary mode keeps the bytes as they are.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the first fault's text up to its first colon, so "state: 3 left" gives "state"; a fault
// without a colon is taken whole. The empty result stands for a run without faults, which Minimize
// relies on.
std::string FaultKind(const std::vector<std::string>& faults) {
  if (faults.empty()) return {};
  return faults.front().substr(0, faults.front().find(':'));
}

}  // namespace

namespace {

// Starts one game on `c` in `dir` with the files of instance `k` (0: the case itself).
pid_t Launch(const std::string& binary, const Case& c, int k, const fs::path& dir,
             const RunOptions& options) {
  // Gives each instance its own file names in the shared directory: script.txt for 0, script-2.txt
  // for 2. Reap builds the same suffix, so the two must change together.
  const std::string suffix = k == 0 ? "" : "-" + std::to_string(k);
  testing_support::WriteFile(dir / ("script" + suffix + ".txt"), c.Script());
  testing_support::ProcessSpec spec;
  // The binary's path is made absolute because the game is started in `dir`, while the script and
  // state names stay relative to it.
  spec.argv = {fs::absolute(binary).string(), "--headless",   "--script",
               "script" + suffix + ".txt",    "--dump-state", "state" + suffix + ".json"};
  spec.argv.insert(spec.argv.end(), c.flags.begin(), c.flags.end());
  spec.dir = dir;
  spec.env = {{"COMSPEC", options.comspec}};
  spec.stdout_path = "/dev/null";
  spec.stderr_path = "stderr" + suffix + ".txt";
  spec.time_limit_seconds = options.wall_seconds;
  return testing_support::StartProcess(spec);
}

// The output files are read after WaitProcess returns, and `k` must be the number Launch got for
// this process. A file the game didn't write becomes empty text. The shared pentoro.cnf is left to
// Run, since other games may still be using it.
RunResult Reap(pid_t pid, int k, const fs::path& dir, std::chrono::steady_clock::time_point start) {
  const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
  RunResult run;
  run.wall_seconds = ended.wall_seconds;
  run.status = ended.status;
  run.signal = ended.signal;
  run.hung = ended.timed_out;
  const std::string suffix = k == 0 ? "" : "-" + std::to_string(k);
  run.stderr_text = ReadFile(dir / ("stderr" + suffix + ".txt")).value_or("");
  run.state_text = ReadFile(dir / ("state" + suffix + ".json")).value_or("");
  return run;
}

}  // namespace

RunResult Run(const std::string& binary, const Case& c, const RunOptions& options) {
  const testing_support::ScratchDir scratch("pentoro-monkey");
  const fs::path& dir = scratch.Path();
  if (c.cnf) testing_support::WriteFile(dir / "pentoro.cnf", *c.cnf);
  // The case and the others with it start together and share the directory.
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids = {Launch(binary, c, 0, dir, options)};
  // Every game is launched before the first is waited for, otherwise they would run one after
  // another. Number 0 is the case itself, so others[0] runs as instance 1.
  for (std::size_t k = 0; k < c.others.size(); ++k)
    pids.push_back(Launch(binary, c.others[k], static_cast<int>(k + 1), dir, options));
  RunResult run = Reap(pids[0], 0, dir, start);
  // Reaping in launch order keeps run.others[i] paired with c.others[i].
  for (std::size_t k = 1; k < pids.size(); ++k)
    run.others.push_back(Reap(pids[k], static_cast<int>(k), dir, start));
  // All the times count from the same start, so the largest is the time of the whole group.
  for (const RunResult& other : run.others)
    run.wall_seconds = std::max(run.wall_seconds, other.wall_seconds);
  // Read once all the games have been reaped, so it holds what the last of them wrote, and before
  // `scratch` goes out of scope.
  run.cnf = ReadFile(dir / "pentoro.cnf");
  return run;
}

void Save(const Case& c, const fs::path& dir) {
  fs::create_directories(dir);
  testing_support::WriteFile(dir / (c.name + ".script"), c.Script());
  std::string flags;
  // One blank separates the flags and Load splits at blanks again, so a flag can't hold one
  // itself.
  for (const std::string& f : c.flags) flags += (flags.empty() ? "" : " ") + f;
  testing_support::WriteFile(dir / (c.name + ".flags"), flags + "\n");
  if (c.cnf) testing_support::WriteFile(dir / (c.name + ".cnf"), *c.cnf);
  for (const Case& other : c.others) Save(other, dir);  // named NAME+1, NAME+2, ...
}

// The reverse of Save. Only the script has to exist: without a .flags file the case has no flags,
// and without a .cnf file it has no placed file. games_by_name isn't stored and stays empty.
Case Load(const fs::path& script_path) {
  Case c;
  c.name = script_path.stem().string();
  const std::optional<std::string> script = ReadFile(script_path);
  if (!script) throw std::runtime_error("cannot read " + script_path.string());
  // Tokens never hold blanks except inside angle brackets.
  std::string token;
  // True between '<' and '>', where blanks belong to the token: "a <b c> d" gives the three tokens
  // "a", "<b c>" and "d".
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
  // The last token has no blank after it when the file doesn't end in one.
  if (!token.empty()) c.tokens.push_back(token);
  fs::path flags_path = script_path;
  flags_path.replace_extension(".flags");
  std::istringstream flags(ReadFile(flags_path).value_or(""));
  for (std::string f; flags >> f;) c.flags.push_back(f);
  fs::path cnf_path = script_path;
  cnf_path.replace_extension(".cnf");
  c.cnf = ReadFile(cnf_path);
  // Looks for NAME+1, NAME+2 and so on, and stops at the first number missing.
  for (std::size_t k = 1;; ++k) {
    const fs::path other =
        script_path.parent_path() / (c.name + "+" + std::to_string(k) + ".script");
    if (!fs::exists(other)) break;
    c.others.push_back(Load(other));
  }
  return c;
}

Case Minimize(const std::string& binary, const Case& c, const RunOptions& options) {
  // The first run sets the fault to hold on to; a case that passes here is returned unchanged.
  const std::string kind = FaultKind(Check(c, Run(binary, c, options), options));
  if (kind.empty()) return c;
  // Each trial costs a full run of the game. Comparing the kind keeps the shrinking from drifting
  // to a different fault.
  auto still_fails = [&](const Case& trial) {
    return FaultKind(Check(trial, Run(binary, trial, options), options)) == kind;
  };
  Case best = c;
  // Optional flags and the placed file first: a case without them is easier to read.
  for (const char* flag : {"--clock", "--date"}) {
    // The bound leaves room for the flag's value, as the two are erased together: in {"--seed",
    // "5", "--date", "X"} the match at 2 removes elements 2 and 3.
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
  // Tries big pieces first and halves the size only after a pass that dropped nothing: 10 tokens
  // start with pieces of 5, then 2, then 1.
  for (std::size_t chunk = std::max<std::size_t>(best.tokens.size() / 2, 1); chunk >= 1;) {
    bool dropped = false;
    for (std::size_t at = 0; at < best.tokens.size();) {
      Case trial = best;
      const auto first = trial.tokens.begin() + static_cast<std::ptrdiff_t>(at);
      // The last piece may be short: with 10 tokens, pieces of 4 and `at` 8, only 2 are erased.
      trial.tokens.erase(
          first, first + static_cast<std::ptrdiff_t>(std::min(chunk, trial.tokens.size() - at)));
      // After a drop `at` stays put, because the tokens that followed have moved down to that
      // position.
      if (still_fails(trial)) {
        best = std::move(trial);
        dropped = true;
      } else {
        at += chunk;
      }
    }
    if (!dropped) {
      // Ends when no single token can be dropped without losing the fault. An empty script gets
      // here at once, as its chunk starts at 1.
      if (chunk == 1) break;
      chunk /= 2;
    }
  }
  return best;
}

}  // namespace monkey
