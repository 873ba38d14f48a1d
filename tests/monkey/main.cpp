// monkey: random play against the pentoro binary.
//   monkey --binary PATH --seeds A..B [--adapter ega|cga|both] [--jobs N] [--keep DIR]
//          [--minimize] [--wall S] [--comspec PROGRAM] [--check-games-kept]
//   monkey --binary PATH --replay FILE.script...   (kept cases)
//   monkey --print SEED [--adapter ega|cga]        (the script of one seed)
// Prints each failing case with its faults and a summary; exits 1 when any case failed.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Monkey.h"

namespace {

using monkey::Adapter;
using monkey::Case;

// Exits with 2, which keeps a bad command line apart from the 1 for failed cases. It never
// returns, so callers need no path for the error.
[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr,
               "monkey: %s\nusage: monkey --binary PATH --seeds A..B [--adapter ega|cga|both] "
               "[--jobs N] [--keep DIR] [--minimize] [--wall S] [--comspec PROGRAM]\n"
               "       [--check-games-kept]\n"
               "       monkey --binary PATH --replay FILE.script...\n"
               "       monkey --print SEED [--adapter ega|cga]\n",
               message.c_str());
  std::exit(2);
}

// The whole text must be a decimal number: "12x" leaves `end` at the 'x' and ends in Usage, as
// does an empty text.
std::uint64_t Whole(const std::string& text, const char* flag) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') Usage(std::string("bad number for ") + flag + ": " + text);
  return v;
}

// Totals over all the cases, shared by the workers and changed only under `lock`. Where a case
// runs several games side by side, the status counted is that of its first game.
struct Tally {
  int runs = 0, failed = 0, ended = 0, capped = 0, games = 0;
  double slowest = 0;
  std::string slowest_name;
};

}  // namespace

int main(int argc, char** argv) {
  std::string binary, keep;
  std::uint64_t first = 1, last = 0;
  bool have_seeds = false, minimize = false;
  std::vector<Adapter> adapters = {Adapter::kEga, Adapter::kCga};
  std::vector<std::string> replay;
  std::optional<std::uint64_t> print;
  unsigned jobs = 1;
  monkey::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Moves `i` on to the value, so the loop doesn't take it for a flag on its next turn.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(flag + " needs a value");
      return argv[++i];
    };
    if (flag == "--binary") {
      binary = value();
    } else if (flag == "--seeds") {
      const std::string v = value();
      // Both ends belong to the range: "5..9" gives the five seeds 5 to 9, and a plain "7" gives
      // that seed alone.
      const auto dots = v.find("..");
      if (dots == std::string::npos) {
        first = last = Whole(v, "--seeds");
      } else {
        first = Whole(v.substr(0, dots), "--seeds");
        last = Whole(v.substr(dots + 2), "--seeds");
      }
      have_seeds = true;
    } else if (flag == "--adapter") {
      const std::string v = value();
      if (v == "ega")
        adapters = {Adapter::kEga};
      else if (v == "cga")
        adapters = {Adapter::kCga};
      else if (v == "both")
        adapters = {Adapter::kEga, Adapter::kCga};
      else
        Usage("unknown adapter " + v);
    } else if (flag == "--jobs") {
      // 0 is raised to 1, since without a worker no case would run.
      jobs = static_cast<unsigned>(std::max<std::uint64_t>(1, Whole(value(), "--jobs")));
    } else if (flag == "--keep") {
      keep = value();
    } else if (flag == "--minimize") {
      minimize = true;
    } else if (flag == "--wall") {
      options.wall_seconds = static_cast<double>(Whole(value(), "--wall"));
    } else if (flag == "--comspec") {
      options.comspec = value();
    } else if (flag == "--check-games-kept") {
      options.check_games_kept = true;
    } else if (flag == "--print") {
      print = Whole(value(), "--print");
    } else if (flag == "--replay") {
      // Takes arguments up to the next one that starts with "--"; rfind with position 0 matches
      // only at the start of the text.
      while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
        replay.push_back(argv[++i]);
      if (replay.empty()) Usage("--replay needs files");
    } else {
      Usage("unknown flag " + flag);
    }
  }

  // Printing needs no binary and runs no game. It uses the first adapter, which is EGA unless
  // --adapter cga was given.
  if (print) {
    const Case c = monkey::Generate(*print, adapters.front());
    for (const std::string& f : c.flags) std::cout << f << ' ';
    std::cout << (c.cnf ? "(with pentoro.cnf of " + std::to_string(c.cnf->size()) + " bytes)"
                        : "(no pentoro.cnf)")
              << '\n'
              << c.Script();
    for (const Case& other : c.others) {
      std::cout << "side by side, in the same directory:";
      for (const std::string& f : other.flags) std::cout << ' ' << f;
      std::cout << '\n' << other.Script();
    }
    return 0;
  }
  if (binary.empty()) Usage("--binary is needed");
  if (!have_seeds && replay.empty()) Usage("--seeds or --replay is needed");
  // The shrunk cases are written only to the kept directory, so shrinking without one would leave
  // nothing behind.
  if (minimize && keep.empty()) Usage("--minimize needs --keep DIR");

  // Filled completely before the threads start and not changed after that, so the workers read it
  // without the lock.
  std::vector<Case> cases;
  for (const std::string& path : replay) {
    try {
      cases.push_back(monkey::Load(path));
    } catch (const std::exception& e) {
      // An unreadable script ends the program here, before any game has run.
      Usage(e.what());
    }
  }
  // Every adapter gets the whole range: seeds 1..3 on both make six cases, added after any
  // replayed ones.
  if (have_seeds)
    for (Adapter a : adapters)
      for (std::uint64_t s = first; s <= last; ++s) cases.push_back(monkey::Generate(s, a));

  Tally tally;
  std::vector<std::size_t> failing;
  std::mutex lock;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // The atomic increment hands each index to one worker only, and a worker stops when its index
    // is past the end.
    for (std::size_t i; (i = next++) < cases.size();) {
      const Case& c = cases[i];
      // Running and checking stay outside the lock; under it the games would run one at a time.
      const monkey::RunResult run = monkey::Run(binary, c, options);
      const std::vector<std::string> faults = monkey::Check(c, run, options);
      // Held to the end of the turn, so it covers the tally, the list of failures and the
      // printing, and the lines of two failing cases don't mix.
      std::lock_guard<std::mutex> hold(lock);
      ++tally.runs;
      if (run.status == 0) ++tally.ended;
      // Any other status, such as the -1 after a signal, counts neither as ended nor as capped, so
      // the two may add up to less than the runs.
      if (run.status == 3) ++tally.capped;
      // A changed pentoro.cnf is taken as the sign of a finished game. No file beforehand compares
      // as empty, so a new but empty file doesn't count.
      if (run.cnf && *run.cnf != c.cnf.value_or("")) ++tally.games;
      if (run.wall_seconds > tally.slowest)
        tally.slowest = run.wall_seconds, tally.slowest_name = c.name;
      if (faults.empty()) continue;
      ++tally.failed;
      failing.push_back(i);
      std::cout << "FAIL " << c.name << " (";
      for (const std::string& f : c.flags) std::cout << (&f == &c.flags.front() ? "" : " ") << f;
      std::cout << ")\n";
      for (const std::string& f : faults) std::cout << "  " << f << '\n';
      if (!keep.empty()) {
        monkey::Save(c, keep);
        std::cout << "  kept as " << keep << "/" << c.name << ".script\n";
      }
      std::cout.flush();
    }
  };
  std::vector<std::thread> threads;
  // No more threads than cases; with no cases none are started and the summary shows zeros.
  for (unsigned t = 0; t < std::min<std::size_t>(jobs, cases.size()); ++t)
    threads.emplace_back(worker);
  // Once all are joined, the tally and the failures can be read below without the lock.
  for (std::thread& t : threads) t.join();

  // Workers add failures in the order they finish, so the indices are sorted to shrink and print
  // in case order.
  if (minimize && !keep.empty() && tally.failed > 0) {
    // Shrinks the kept cases one by one (a shrink runs the game many times).
    std::sort(failing.begin(), failing.end());
    for (std::size_t i : failing) {
      Case small = monkey::Minimize(binary, cases[i], options);
      // The new name keeps the shrunk script from overwriting the full one the worker saved.
      small.name = cases[i].name + "-min";
      monkey::Save(small, keep);
      std::cout << "shrunk " << cases[i].name << " from " << cases[i].tokens.size() << " to "
                << small.tokens.size() << " tokens: " << keep << "/" << small.name << ".script\n";
    }
  }

  std::string what =
      have_seeds ? "seeds " + std::to_string(first) + ".." + std::to_string(last) : "kept cases";
  if (have_seeds) {
    what += " on";
    for (Adapter a : adapters) what += a == Adapter::kEga ? " ega" : " cga";
  }
  std::printf(
      "monkey: %s: %d runs, %d failed; %d ended by exit or idle, %d at the time cap, %d finished "
      "a game; slowest %.2f s (%s)\n",
      what.c_str(), tally.runs, tally.failed, tally.ended, tally.capped, tally.games, tally.slowest,
      tally.slowest_name.c_str());
  return tally.failed > 0 ? 1 : 0;
}
