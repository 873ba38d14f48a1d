// Start-up time of the program: `pentoro --version`, and a headless run that starts, draws the
// board, reaches the player-count prompt and ends there (--idle 0), with nothing written and
// with a screenshot written. The median wall time and the mean CPU time of many runs each, and
// the number of shared objects the program loads (ldd). Other builds of the program given
// as arguments (e.g. one from before a change) run interleaved with this build's, so that the
// machine's load falls on all alike, and each figure is given as a ratio to this build's:
//   headless_startup [OTHER_PENTORO...]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kRuns = 60;

struct Timing {
  std::vector<double> wall;
  double cpu = 0;

  double Median() const {
    std::vector<double> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  double MeanCpu() const { return cpu / static_cast<double>(wall.size()); }
};

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One run of `binary` with `args` in `dir`; false when it failed.
bool Time(const std::string& binary, const std::vector<std::string>& args,
          const std::filesystem::path& dir, Timing& timing) {
  testing_support::ProcessSpec spec;
  spec.argv = {binary};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.dir = dir;
  spec.stdout_path = "out.txt";
  spec.stderr_path = "err.txt";
  const double cpu = ChildrenCpuSeconds();
  const testing_support::ProcessResult result = testing_support::RunProcess(spec);
  timing.cpu += ChildrenCpuSeconds() - cpu;
  timing.wall.push_back(result.wall_seconds);
  return result.status == 0;
}

// The shared objects `ldd` lists for `binary` (the dynamic loader and the vDSO included).
int SharedObjects(const std::string& binary, const std::filesystem::path& dir) {
  testing_support::ProcessSpec spec;
  spec.argv = {"/usr/bin/ldd", binary};
  spec.dir = dir;
  spec.stdout_path = "ldd.txt";
  spec.stderr_path = "ldd-errors.txt";
  if (testing_support::RunProcess(spec).status != 0) return -1;
  const std::string listing = testing_support::ReadFile(dir / "ldd.txt");
  int lines = 0;
  for (char c : listing) lines += c == '\n';
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> binaries = {PENTORO_BINARY};
  for (int i = 1; i < argc; ++i) binaries.emplace_back(argv[i]);
  const std::vector<std::string> version = {"--version"};
  const std::vector<std::string> prompt = {"--headless", "--seed", "1", "--idle", "0"};
  std::vector<std::string> headless = prompt;
  headless.insert(headless.end(), {"--screenshot", "start.png"});
  testing_support::ScratchDir dir("pentoro-bench");
  std::vector<Timing> version_times(binaries.size()), prompt_times(binaries.size()),
      headless_times(binaries.size());
  for (std::size_t b = 0; b < binaries.size(); ++b) {  // also warms the caches
    Timing warm;
    if (!Time(binaries[b], version, dir.Path(), warm) ||
        !Time(binaries[b], headless, dir.Path(), warm)) {
      std::printf("start-up: %s failed\n", binaries[b].c_str());
      return 1;
    }
  }
  for (int run = 0; run < kRuns; ++run) {
    for (std::size_t b = 0; b < binaries.size(); ++b) {
      Time(binaries[b], version, dir.Path(), version_times[b]);
      Time(binaries[b], prompt, dir.Path(), prompt_times[b]);
      Time(binaries[b], headless, dir.Path(), headless_times[b]);
    }
  }
  const auto report = [&](const char* what, const std::vector<Timing>& times) {
    for (std::size_t b = 0; b < binaries.size(); ++b) {
      std::printf("%s: %.2f ms (median of %d), %.2f ms CPU (mean)", what, times[b].Median() * 1000,
                  kRuns, times[b].MeanCpu() * 1000);
      if (b == 0) {
        std::printf("\n");
      } else {
        std::printf(" with %s: %.2f times this build's wall time, %.2f times its CPU\n",
                    binaries[b].c_str(), times[b].Median() / times[0].Median(),
                    times[b].MeanCpu() / times[0].MeanCpu());
      }
    }
  };
  for (const std::string& binary : binaries)
    std::printf("start-up: %s loads %d shared objects\n", binary.c_str(),
                SharedObjects(binary, dir.Path()));
  report("start-up: pentoro --version", version_times);
  report("start-up: headless run to the first prompt", prompt_times);
  report("start-up: headless run to the first prompt, screenshot written", headless_times);
  return 0;
}
