// The shell-out leaves no process behind and obeys the run's limits: however the run ends
// while the interpreter runs (idle, time limit, SIGTERM, SIGINT or SIGHUP to the game, an
// output whose reader has gone), every process of the interpreter's session is gone afterwards
// and the outputs are written; a program that keeps printing still gets its keys and is
// stopped by --max-time. The real time spent in the interpreter never moves the game's clock,
// so a seed still fixes the whole run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "Harness.h"
#include "platform/host/ProcessSession.h"
#include "support/Process.h"

using scenario::ReadFile;
using scenario::Result;
using scenario::RunPentoro;

namespace {

namespace fs = std::filesystem;

// Processes whose session is `sid`, as "pid state" each.
std::vector<std::string> LeftInSession(pid_t sid) {
  std::vector<std::string> left;
  for (const pentoro::ProcessInfo& p : pentoro::SessionMembers(sid))
    left.push_back(std::to_string(p.pid) + " " + p.state);
  return left;
}

// An executable script for COMSPEC, named for the length of a test.
class Comspec {
 public:
  explicit Comspec(const std::string& body) {
    char templ[] = "/tmp/pentoro-comspec-XXXXXX";
    const int fd = mkstemp(templ);
    if (fd >= 0) close(fd);
    path_ = templ;
    std::ofstream(path_) << "#!/bin/sh\n" << body;
    chmod(path_.c_str(), 0755);
    if (const char* old = std::getenv("COMSPEC")) old_ = old;
    setenv("COMSPEC", path_.c_str(), 1);
  }
  ~Comspec() {
    if (old_)
      setenv("COMSPEC", old_->c_str(), 1);
    else
      unsetenv("COMSPEC");
    fs::remove(path_);
  }

 private:
  fs::path path_;
  std::optional<std::string> old_;
};

// An interpreter with job control that starts a job in a process group of its own, tells
// its process number (the session's) and the job's in the file "session", then ignores the
// hang-up and waits quietly.
const char* const kJobAndStubbornShell =
    "set -m\n"
    "sleep 1000 &\n"
    "echo $$ $! >session\n"
    "trap '' HUP\n"
    "while :; do sleep 1; done\n";

// The session id and job from the file "session" in `dir`; nullopt until it is written.
std::optional<std::pair<pid_t, pid_t>> SessionOf(const fs::path& dir) {
  std::istringstream in(ReadFile(dir / "session"));
  pid_t sid = 0, job = 0;
  if (!(in >> sid >> job)) return std::nullopt;
  return std::pair{sid, job};
}

TEST(ShellSession, AnIdleEndInsideTheShellLeavesNoProcessOfItsSession) {
  const Comspec shell(kJobAndStubbornShell);
  const Result run = RunPentoro("<Alt+Space>", {"--idle", "1"});
  EXPECT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(run.trace.back().substr(run.trace.back().find(' ') + 1), "exit 0");
  const auto session = SessionOf(run.dir);
  ASSERT_TRUE(session) << "the interpreter never ran";
  EXPECT_EQ(LeftInSession(session->first), std::vector<std::string>{});
}

// The game run headless in the background on `keys`, in a directory of its own.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& keys, std::vector<std::string> args) {
    dir_ = scratch_.Path();
    std::ofstream(dir_ / "script.txt") << keys;
    std::vector<std::string> argv = {PENTORO_BINARY, "--headless", "--script", "script.txt",
                                     "--seed",       "1",          "--trace",  "out.trace",
                                     "--dump-text",  "out.txt",    "--idle",   "1000"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      std::vector<char*> raw;
      for (std::string& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
  }
  ~BackgroundRun() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  const fs::path& Dir() const { return dir_; }
  pid_t Pid() const { return pid_; }
  // The exit status (-1: ended by a signal); nullopt if it still runs after `seconds`.
  std::optional<int> Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!status_) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_)
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      else if (std::chrono::steady_clock::now() > end)
        return std::nullopt;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir_ / "out.trace"));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }

 private:
  testing_support::ScratchDir scratch_{"pentoro-session"};  // made first, removed last
  fs::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

TEST(ShellSession, AStopSignalToTheGameEndsTheRunAndTheWholeSession) {
  const Comspec shell(kJobAndStubbornShell);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    BackgroundRun run("<Alt+Space>", {});
    std::optional<std::pair<pid_t, pid_t>> session;
    for (int i = 0; i < 1000 && !(session = SessionOf(run.Dir())); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(session) << "the interpreter never ran";
    ASSERT_NE(getpgid(session->second), session->first) << "the job has a group of its own";
    kill(run.Pid(), signal_number);
    const std::optional<int> status = run.Wait(20);
    ASSERT_TRUE(status) << "signal " << signal_number << " did not end the run";
    EXPECT_EQ(*status, 128 + signal_number);
    const std::vector<std::string> trace = run.Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "exit " + std::to_string(128 + signal_number));
    EXPECT_NE(ReadFile(run.Dir() / "out.txt").find("Type EXIT to return"), std::string::npos)
        << "the text dump is written, showing the interpreter's screen";
    EXPECT_EQ(LeftInSession(session->first), std::vector<std::string>{}) << signal_number;
  }
}

TEST(ShellSession, AnInterpreterThatPrintsForEverIsStoppedByTheTimeLimit) {
  const Comspec shell("echo $$ 0 >session\nexec yes printing\n");
  BackgroundRun run("<Alt+Space>", {"--max-time", "4"});
  const std::optional<int> status = run.Wait(60);
  ASSERT_TRUE(status) << "the run did not stop";
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(run.Trace().back(), "exit 3");
  EXPECT_NE(ReadFile(run.Dir() / "out.txt").find("printing"), std::string::npos);
  const auto session = SessionOf(run.Dir());
  ASSERT_TRUE(session);
  EXPECT_EQ(LeftInSession(session->first), std::vector<std::string>{});
}

TEST(ShellSession, KeysReachAnInterpreterThatKeepsPrinting) {
  // It prints every 50 ms, never quiet for long; the line typed is read and written down.
  const Comspec shell(
      "(while :; do echo tick; sleep 0.05; done) &\n"
      "read line\n"
      "echo \"$line\" >typed\n");
  const Result run = RunPentoro("<Alt+Space>x<Enter><text after.txt>", {"--max-time", "60"});
  EXPECT_EQ(run.status, 0) << run.stderr_text;
  EXPECT_EQ(ReadFile(run.File("typed")), "x\n");
  EXPECT_NE(ReadFile(run.File("after.txt")).find("PC-Pentoro"), std::string::npos)
      << "the game came back";
}

// The trace without its "shell <program>" lines, which name the interpreter.
std::vector<std::string> TraceWithoutShell(const Result& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.trace)
    if (line.find(" shell ") == std::string::npos) lines.push_back(line);
  return lines;
}

TEST(ShellSession, TheInterpretersRealTimeNeverMovesTheGamesClock) {
  // Ten sessions that end at once, then a wait and a roll: the time limit falls on the
  // virtual second it names, and a second run is the same run.
  std::string keys = "1Ann<Enter>n";
  for (int i = 0; i < 10; ++i) keys += "<Alt+Space>";
  keys += "<wait 10>R";
  const Comspec shell("echo session\n");
  const std::vector<std::string> args = {"--seed", "1", "--clock", "1000", "--max-time", "5"};
  const Result first = RunPentoro(keys, args);
  const Result second = RunPentoro(keys, args);
  EXPECT_EQ(first.status, 3);
  ASSERT_FALSE(first.trace.empty());
  EXPECT_EQ(first.trace.back(), "5.000 exit 3");
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.state, second.state);
}

TEST(ShellSession, ARunThroughTheInterpreterDoesNotDependOnHowLongItTook) {
  // The line typed ends both interpreters, one of them 0.7 s later; the wait begun in the
  // session and the roll after it fall at the same virtual times, with the same dice.
  const std::string keys = "1Ann<Enter>n<Alt+Space>x<Enter><wait 1>R<wait 0.5>R";
  const std::vector<std::string> args = {"--seed", "7"};
  Result quick, slow;
  {
    const Comspec shell("read line\n");
    quick = RunPentoro(keys, args);
  }
  {
    const Comspec shell("read line\nsleep 0.7\n");
    slow = RunPentoro(keys, args);
  }
  EXPECT_EQ(quick.status, 0) << quick.stderr_text;
  EXPECT_EQ(slow.status, 0) << slow.stderr_text;
  EXPECT_EQ(quick.Events("shell").size(), 1u);
  EXPECT_EQ(TraceWithoutShell(quick), TraceWithoutShell(slow));
  EXPECT_EQ(quick.state, slow.state);
  EXPECT_EQ(quick.state["RollCount"], 2);
}

// `--record /dev/stdout | head -c 60`: the reader goes while the game goes on. The next write
// of the recording fails; the run goes on to its end, which then ends the interpreter's
// session, and exits with the status of an output that could not be written.
TEST(ShellSession, ARecordingWhoseReaderHasGoneFailsTheRunAndEndsTheSession) {
  const Comspec shell(kJobAndStubbornShell);
  testing_support::ScratchDir scratch("pentoro-session");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  testing_support::ProcessSpec spec;
  // On a pipe a key's segment is written when the next input comes: at "a" the first, at "b"
  // the second, well after the reader has gone.
  spec.argv = {PENTORO_BINARY, "--headless",  "--keys", "<Alt+Space><wait 1>a<wait 3>b",
               "--record",     "/dev/stdout", "--idle", "1"};
  spec.dir = scratch.Path();
  spec.stdout_path = "/dev/fd/" + std::to_string(fds[1]);
  spec.stderr_path = "stderr.txt";
  spec.time_limit_seconds = 60;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testing_support::StartProcess(spec);
  close(fds[1]);
  pollfd first{fds[0], POLLIN, 0};
  EXPECT_EQ(poll(&first, 1, 30000), 1) << "nothing was recorded";
  close(fds[0]);
  const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
  const std::string errors = ReadFile(scratch.Path() / "stderr.txt");
  EXPECT_EQ(ended.signal, 0) << "ended by signal " << ended.signal;
  EXPECT_EQ(ended.status, 4) << errors;
  EXPECT_NE(errors.find("cannot write the recording"), std::string::npos) << errors;
  const auto session = SessionOf(scratch.Path());
  ASSERT_TRUE(session) << "the interpreter never ran";
  const std::vector<std::string> left = LeftInSession(session->first);
  EXPECT_EQ(left, std::vector<std::string>{});
  for (const pentoro::ProcessInfo& p : pentoro::SessionMembers(session->first))
    kill(p.pid, SIGKILL);  // what the run left behind, so that the test leaves nothing
}

}  // namespace
