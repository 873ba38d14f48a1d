/*
 * Runs the game binary for the scenario tests in two ways and turns what it leaves on disk into
 * values that a test can check. The scripted way fills a scratch directory, starts the process
 * without a shell, then loads the dumps into a result whose query methods rescan the stored text
 * or trace at each call. The other way hands a command line to the shell and collects status and
 * both outputs. Separate checks compare pictures with stored ones or with single expected pixels.
 */
#include "Harness.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/Utf8.h"

namespace scenario {

namespace fs = std::filesystem;

// Rows count from 1, and a row outside the dump gives an empty string rather than a failure.
std::string Result::Row(int row) const {
  std::istringstream in(text);
  std::string line;
  for (int r = 1; std::getline(in, line); ++r)
    if (r == row) return line;
  return {};
}

// `column` must be at least 1: column 4 becomes offset 3, while 0 would wrap to a huge unsigned
// offset.
std::string Result::At(int row, int column, std::size_t length) const {
  return testing_support::Utf8Slice(Row(row), static_cast<std::size_t>(column - 1), length);
}

std::vector<std::string> Result::Events(const std::string& event) const {
  std::vector<std::string> out;
  for (const std::string& line : trace) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string rest = line.substr(space + 1);
    // The added space makes the match end at a whole word: asking for "roll" takes "roll 3" and a
    // bare "roll", but not "rolled 3".
    if (rest.rfind(event + " ", 0) == 0 || rest == event) out.push_back(rest);
  }
  return out;
}

Result RunPentoro(const Options& options) {
  Result run;
  run.scratch = std::make_shared<testing_support::ScratchDir>("pentoro-scenario");
  run.dir = run.scratch->Path();
  for (const auto& [name, bytes] : options.files) testing_support::WriteFile(run.dir / name, bytes);
  testing_support::WriteFile(run.dir / "script.txt", options.keys);
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless",   "--script", "script.txt", "--dump-text",
               "out.txt",      "--dump-state", "out.json", "--trace",    "out.trace"};
  if (options.screenshot) spec.argv.insert(spec.argv.end(), {"--screenshot", "out.png"});
  // Every run is reproducible: a fixed seed unless the test gives its own.
  if (std::find(options.args.begin(), options.args.end(), "--seed") == options.args.end())
    spec.argv.insert(spec.argv.end(), {"--seed", "1"});
  // The caller's flags come last, after the defaults.
  spec.argv.insert(spec.argv.end(), options.args.begin(), options.args.end());
  spec.dir = run.dir;
  spec.stdin_path = "/dev/null";
  spec.stderr_path = "stderr.txt";
  // Alt+Space starts the command interpreter: unless a test names one, it is a program that
  // exits at once, so no run ever types into an interactive shell by accident.
  if (!std::getenv("COMSPEC")) spec.env = {{"COMSPEC", "/bin/true"}};
  const testing_support::ProcessResult ended = testing_support::RunProcess(spec);
  run.status = ended.status;
  run.stderr_text = ReadFile(run.dir / "stderr.txt");
  if (ended.timed_out) run.stderr_text += "\n(the run was ended after its time limit)\n";
  run.text = ReadFile(run.dir / "out.txt");
  const std::string state = ReadFile(run.dir / "out.json");
  // Parsing empty text would throw, so a run that left no dump keeps `state` null.
  if (!state.empty()) run.state = nlohmann::json::parse(state);
  std::istringstream trace(ReadFile(run.dir / "out.trace"));
  for (std::string line; std::getline(trace, line);) run.trace.push_back(line);
  return run;
}

Result RunPentoro(const std::string& keys, std::vector<std::string> args) {
  Options options;
  options.keys = keys;
  options.args = std::move(args);
  return RunPentoro(options);
}

void ExpectMatchesGolden(const fs::path& png, const std::string& golden) {
  const fs::path path = fs::path(PENTORO_TEST_DATA) / golden;
  if (std::getenv("PENTORO_UPDATE_GOLDENS")) {
    fs::copy_file(png, path, fs::copy_options::overwrite_existing);
    return;
  }
  const Picture expected = ReadPng(path), actual = ReadPng(png);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_GT(expected.width, 0) << "no golden " << path;
  ASSERT_EQ(actual.width, expected.width) << golden;
  ASSERT_EQ(actual.height, expected.height) << golden;
  EXPECT_TRUE(actual.rgb == expected.rgb) << png << " differs from " << path;
}

void ExpectProbes(const Picture& picture, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes)
    EXPECT_EQ(picture.At(p.x, p.y), p.rgb) << p.what << " at (" << p.x << ", " << p.y << ")";
}

// `args` and `env` reach the shell unquoted, so it splits them itself; `dir` stands in single
// quotes and must contain none.
Command RunBinary(const std::string& dir, const std::string& args, const std::string& env) {
  const std::string command = "cd '" + dir + "' && " + env + " '" PENTORO_BINARY "' " + args +
                              " > cmd-out.txt 2> cmd-err.txt";
  const int raw = std::system(command.c_str());
  Command c;
  // -1 means that the shell itself did not exit normally.
  c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  c.out = ReadFile(dir + "/cmd-out.txt");
  c.err = ReadFile(dir + "/cmd-err.txt");
  return c;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace scenario
