// The interpreter's session ends whole: jobs in process groups of their own, stopped jobs,
// programs that ignore the hang-up and orphans all go when the shell-out ends, whether the
// interpreter is ended or exits by itself; a process the player detached into a session of
// its own stays.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/ProcessSession.h"
#include "platform/interpreter/CommandInterpreter.h"
#include "support/ScratchDir.h"

namespace pentoro {
namespace {

namespace fs = std::filesystem;

// Processes whose session is `sid`, read from /proc here rather than through the code under
// test: "pid state pgrp" each.
std::vector<std::string> LeftInSession(pid_t sid) {
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends between the listing and the read fails the read (ESRCH, which the
    // stream reports by throwing): it is no longer in the session.
    std::string stat;
    try {
      std::ifstream in(entry.path() / "stat");
      stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;
    }
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(stat.substr(paren + 1));
    std::string state;
    pid_t ppid = 0, pgrp = 0, session = 0;
    if (fields >> state >> ppid >> pgrp >> session && session == sid)
      left.push_back(name + " " + state + " " + std::to_string(pgrp));
  }
  return left;
}

pid_t GroupOf(pid_t pid) { return getpgid(pid); }

class SessionTest : public ::testing::Test {
 protected:
  std::unique_ptr<CommandInterpreter> StartShell() {
    std::string error;
    std::unique_ptr<CommandInterpreter> shell = CommandInterpreter::Start("/bin/sh", error);
    EXPECT_TRUE(shell) << error;
    if (shell) Type(*shell, "cd '" + dir_.string() + "'\r");
    return shell;
  }
  static void Type(CommandInterpreter& shell, const std::string& text) {
    for (char c : text) shell.TypeKey(KeyEvent{std::string(1, c), 0, 0});
  }
  // Serves the interpreter until the file `name` holds a whole line; its words as numbers.
  std::vector<pid_t> WaitForLine(CommandInterpreter& shell, const std::string& name) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && !shell.Exited()) {
      shell.Service(0.02);
      std::ifstream in(dir_ / name);
      std::string line;
      if (std::getline(in, line) && !in.eof()) {
        std::istringstream words(line);
        std::vector<pid_t> pids;
        for (pid_t p; words >> p;) pids.push_back(p);
        return pids;
      }
    }
    ADD_FAILURE() << "no line in " << name;
    return {};
  }

  testing_support::ScratchDir scratch_{"pentoro-session"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(SessionTest, EndingTheInterpreterEndsEveryProcessOfItsSession) {
  struct Case {
    const char* what;
    const char* commands;  // they write the job's process number to the file "job"
  };
  const Case cases[] = {
      {"a background job in a process group of its own", "sleep 1000 & echo $! >job\r"},
      {"a stopped job", "sleep 1000 & kill -STOP $!; echo $! >job\r"},
      {"a job that ignores the hang-up and the termination request",
       "sh -c \"trap '' HUP TERM; echo \\$\\$ >job; while :; do sleep 1; done\" &\r"},
      {"an interpreter that ignores the hang-up", "trap '' HUP; sleep 1000 & echo $! >job\r"},
      {"an orphan: its parent ended", "sh -c 'sleep 1000 & echo $! >job' &\r"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CommandInterpreter> shell = StartShell();
    ASSERT_TRUE(shell);
    const pid_t sid = shell->Session();
    fs::remove(dir_ / "job");
    Type(*shell, c.commands);
    const std::vector<pid_t> job = WaitForLine(*shell, "job");
    ASSERT_EQ(job.size(), 1u) << c.what;
    ASSERT_EQ(getsid(job[0]), sid) << c.what;
    EXPECT_NE(GroupOf(job[0]), sid) << c.what << ": the job control put it in its own group";
    bool listed = false;
    for (const ProcessInfo& p : SessionMembers(sid)) listed = listed || p.pid == job[0];
    EXPECT_TRUE(listed) << c.what << ": SessionMembers finds the job";
    shell.reset();
    EXPECT_EQ(LeftInSession(sid), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(SessionTest, WhatTheInterpreterLeftRunningEndsWhenItExits) {
  std::unique_ptr<CommandInterpreter> shell = StartShell();
  ASSERT_TRUE(shell);
  const pid_t sid = shell->Session();
  Type(*shell, "sleep 1000 & echo $! >job\r");
  ASSERT_EQ(WaitForLine(*shell, "job").size(), 1u);
  Type(*shell, "exit\r");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!shell->Exited() && std::chrono::steady_clock::now() < end) shell->Service(0.05);
  ASSERT_TRUE(shell->Exited());
  EXPECT_EQ(LeftInSession(sid), std::vector<std::string>{}) << "the job outlived the shell-out";
}

TEST_F(SessionTest, AProcessDetachedIntoASessionOfItsOwnStays) {
  std::unique_ptr<CommandInterpreter> shell = StartShell();
  ASSERT_TRUE(shell);
  const pid_t sid = shell->Session();
  Type(*shell, "setsid sh -c 'echo $$ >detached; exec sleep 1000' & sleep 1000 & echo $! >job\r");
  const std::vector<pid_t> job = WaitForLine(*shell, "job");
  const std::vector<pid_t> detached = WaitForLine(*shell, "detached");
  ASSERT_EQ(job.size(), 1u);
  ASSERT_EQ(detached.size(), 1u);
  shell.reset();
  EXPECT_EQ(LeftInSession(sid), std::vector<std::string>{});
  EXPECT_EQ(kill(detached[0], 0), 0) << "the detached process was ended";
  kill(detached[0], SIGKILL);
  // This process adopted it when its parent ended.
  waitpid(detached[0], nullptr, 0);
}

}  // namespace
}  // namespace pentoro
