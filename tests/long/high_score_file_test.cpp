// The high-score file shared by programs in one directory: many of them ending games at the
// same moment keep every game, and a program that finds the file held by another past its wait
// writes nothing, keeps its games and saves them later, or says at its end that it could not.
// Real waits of the lock's patience (seconds) and dozens of processes: labelled long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Thirteen scripted turns of one player that end with a grand total of 180.
std::string RoundKeys() {
  const char* const turns[13][2] = {{"1 3 4 5 6", "2"}, {"1 2 4 5 6", "3"}, {"1 2 3 5 6", "4"},
                                    {"1 2 3 4 6", "5"}, {"1 2 3 4 6", "P"}, {"2 2 3 3 3", "H"},
                                    {"1 2 3 4 6", "S"}, {"2 3 4 5 6", "L"}, {"1 1 1 2 3", "1"},
                                    {"1 2 3 4 5", "6"}, {"6 6 6 5 4", "T"}, {"6 6 6 6 5", "F"},
                                    {"6 6 5 5 4", "C"}};
  std::string keys;
  for (const auto& turn : turns) keys += std::string("<dice ") + turn[0] + ">RS" + turn[1] + "N";
  return keys;
}
constexpr int kTotal = 180;

// `games` games of one player named `name`, each but the last followed by "same players".
std::string GamesKeys(const std::string& name, int games) {
  std::string keys = "1" + name + "<Enter>n" + RoundKeys();
  for (int game = 2; game <= games; ++game) keys += "yy" + RoundKeys();
  return keys;
}

testing_support::ProcessSpec Headless(const fs::path& dir, const std::string& script,
                                      const std::string& stderr_name) {
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless", "--date", "07-04-1992", "--script", script};
  spec.dir = dir;
  spec.stderr_path = stderr_name;
  spec.env = {{"COMSPEC", "/bin/true"}};
  spec.time_limit_seconds = 200;
  return spec;
}

// Games and sum of each name in the statistics records (11 to 19) of `file`.
std::map<std::string, std::pair<int, int>> Statistics(const std::string& file) {
  std::map<std::string, std::pair<int, int>> stats;
  for (std::size_t r = 11; r <= 19 && r * 40 <= file.size(); ++r) {
    const std::string record = file.substr((r - 1) * 40, 40);
    if (record.substr(0, 10) == std::string(10, ' ')) continue;
    std::string name = record.substr(10, 10);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    stats[name] = {std::stoi(record.substr(0, 10)), std::stoi(record.substr(20, 10))};
  }
  return stats;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Processes x games each, all at once in one directory: every game is in the file. Eight
// names among them (nine players' statistics are kept), each process playing under one.
TEST(HighScoreFileTogether, EveryGameOfManyProgramsEndingTogetherIsKept) {
  const char* const names[] = {"Al", "Bo", "Cy", "Di", "Ed", "Fay", "Gus", "Hal"};
  struct Case {
    int programs, games;
  };
  for (const Case c : {Case{20, 50}, Case{40, 25}}) {
    SCOPED_TRACE(std::to_string(c.programs) + " programs x " + std::to_string(c.games));
    const testing_support::ScratchDir scratch("pentoro-together");
    std::map<std::string, int> expected;
    for (int i = 0; i < c.programs; ++i) {
      const std::string name = names[i % 8];
      WriteFile(scratch.Path() / ("script" + std::to_string(i)), GamesKeys(name, c.games) + "n");
      expected[name] += c.games;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < c.programs; ++i) {
      const std::string n = std::to_string(i);
      pids.push_back(
          testing_support::StartProcess(Headless(scratch.Path(), "script" + n, "stderr" + n)));
    }
    for (int i = 0; i < c.programs; ++i) {
      const testing_support::ProcessResult result = testing_support::WaitProcess(pids[i], start);
      EXPECT_EQ(result.status, 0) << "program " << i;
      EXPECT_EQ(ReadFile(scratch.Path() / ("stderr" + std::to_string(i))), "") << "program " << i;
    }

    const std::string file = ReadFile(scratch.Path() / "pentoro.cnf");
    ASSERT_EQ(file.size(), 19u * 40);
    int kept = 0;
    const auto stats = Statistics(file);
    for (const auto& [name, games] : expected) {
      const auto found = stats.find(name);
      ASSERT_NE(found, stats.end()) << name << " in\n" << file;
      EXPECT_EQ(found->second.first, games) << name;
      EXPECT_EQ(found->second.second, games * kTotal) << name;
      kept += found->second.first;
    }
    EXPECT_EQ(stats.size(), expected.size());
    EXPECT_EQ(kept, c.programs * c.games) << "games kept";
    for (std::size_t r = 1; r <= 10; ++r)
      EXPECT_EQ(file.substr((r - 1) * 40 + 20, 10), "       180") << "top score " << r;
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "pentoro.cnf" || name.rfind("script", 0) == 0 ||
                  name.rfind("stderr", 0) == 0)
          << "left behind: " << name;
    }
  }
}

// Another program keeps the file (a reader that does not let go) while it is held by them.
class HeldFile {
 public:
  explicit HeldFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_SH), 0);
  }
  ~HeldFile() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Ann's first game ends while the file is held: nothing is written, and her game is saved with
// her second, together with the game that Bob's program saved in between.
TEST(HighScoreFileHeld, AGameNotSavedIsSavedWithTheNextOntoWhatOthersWrote) {
  const testing_support::ScratchDir scratch("pentoro-held");
  const fs::path cnf = scratch.Path() / "pentoro.cnf";
  WriteFile(cnf, "");
  WriteFile(scratch.Path() / "ann", GamesKeys("Ann", 2) + "n");
  WriteFile(scratch.Path() / "bob", GamesKeys("Bob", 1) + "n");
  HeldFile held(cnf);

  const auto start = std::chrono::steady_clock::now();
  const pid_t ann = testing_support::StartProcess(Headless(scratch.Path(), "ann", "ann.err"));
  ASSERT_TRUE(WaitFor(
      [&] {
        return ReadFile(scratch.Path() / "ann.err").find("still in use") != std::string::npos;
      },
      120))
      << "no word of the held file";
  // Ann's second game waits for the file meanwhile; nothing is written under the other's lock.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(ReadFile(cnf), "") << "written while another program held the file";
  held.Release();
  EXPECT_EQ(testing_support::RunProcess(Headless(scratch.Path(), "bob", "bob.err")).status, 0);
  EXPECT_EQ(testing_support::WaitProcess(ann, start).status, 0);

  const std::string said = ReadFile(scratch.Path() / "ann.err");
  EXPECT_EQ(Lines(said), 1) << said;
  EXPECT_EQ(said.rfind("pentoro: pentoro.cnf: still in use by another program after 10 s", 0), 0u)
      << said;
  EXPECT_NE(said.find("kept"), std::string::npos) << said;
  EXPECT_EQ(ReadFile(scratch.Path() / "bob.err"), "");
  const auto stats = Statistics(ReadFile(cnf));
  EXPECT_EQ(stats.at("Ann"), std::make_pair(2, 2 * kTotal)) << ReadFile(cnf);
  EXPECT_EQ(stats.at("Bob"), std::make_pair(1, kTotal)) << ReadFile(cnf);
  const std::string file = ReadFile(cnf);
  for (std::size_t r = 1; r <= 3; ++r)
    EXPECT_EQ(file.substr((r - 1) * 40 + 20, 10), "       180") << "top score " << r;
}

// The file stays held to the end: a program that quits, and one ended by a signal, each say
// that their game was not saved; the file is as it was.
TEST(HighScoreFileHeld, GamesStillNotSavedAtTheEndAreSaid) {
  const testing_support::ScratchDir scratch("pentoro-held");
  const fs::path cnf = scratch.Path() / "pentoro.cnf";
  const std::string old = "07-01-1992    Zed          190" + std::string(10, ' ');
  WriteFile(cnf, old);
  WriteFile(scratch.Path() / "quits", GamesKeys("Ann", 1) + "n");
  // The second ends its game and starts another, in which it sits in the command interpreter
  // until it is stopped.
  WriteFile(scratch.Path() / "stopped", GamesKeys("Bob", 1) + "yy<Alt+Space>");
  WriteFile(scratch.Path() / "shell", "#!/bin/sh\ntouch in-shell\nexec sleep 100\n");
  fs::permissions(scratch.Path() / "shell", fs::perms(0755));
  HeldFile held(cnf);

  const auto start = std::chrono::steady_clock::now();
  const pid_t quits = testing_support::StartProcess(Headless(scratch.Path(), "quits", "quits.err"));
  testing_support::ProcessSpec spec = Headless(scratch.Path(), "stopped", "stopped.err");
  spec.env = {{"COMSPEC", (scratch.Path() / "shell").string()}};
  const pid_t stopped = testing_support::StartProcess(spec);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(scratch.Path() / "in-shell"); }, 120));
  ::kill(stopped, SIGTERM);
  EXPECT_EQ(testing_support::WaitProcess(quits, start).status, 0);
  EXPECT_EQ(testing_support::WaitProcess(stopped, start).status, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(cnf), old);

  for (const char* const name : {"quits.err", "stopped.err"}) {
    SCOPED_TRACE(name);
    const std::string said = ReadFile(scratch.Path() / name);
    EXPECT_EQ(Lines(said), 2) << said;
    EXPECT_NE(
        said.find("\npentoro: 1 game not saved: pentoro.cnf: still in use by another program"),
        std::string::npos)
        << said;
  }
}

}  // namespace
