// Starting a program in a session of its own, and ending every process of that session.
#include "platform/host/ProcessSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <thread>

namespace pentoro {

namespace {

using Clock = std::chrono::steady_clock;

// How often an ending session is looked at again, and how long killed processes get to go.
constexpr auto kLookAgain = std::chrono::milliseconds(5);
constexpr double kKillSeconds = 2.0;

// Reads /proc/PID/stat: "pid (command) state ppid pgrp session ...". The command may hold
// blanks and parentheses, so the fields are counted from the last ')'.
bool ReadStat(pid_t pid, ProcessInfo& info) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  const char* close_paren = std::strrchr(text, ')');
  if (!close_paren) return false;
  char state = '?';
  int parent = 0, group = 0, session = 0;
  if (std::sscanf(close_paren + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
    return false;
  info = {pid, parent, group, session, state};
  return true;
}

void Signal(pid_t pid, std::initializer_list<int> signals) {
  for (int s : signals) kill(pid, s);
}

// The leaders of the sessions not yet ended, for the ends of the program that unwind nothing:
// exit() called from a library (Xlib, when the X connection breaks or the window is destroyed
// by another client) runs the exit handlers but no destructor.
constexpr int kMaxLiveSessions = 8;
std::atomic<pid_t> g_live[kMaxLiveSessions];

// Ends the session of `leader` and reaps the leader. The leader is this process's child, so
// its number is not reused before it is reaped: EndSession reaped it once it had ended; one
// that is still there is killed and waited for.
void EndAndReap(pid_t leader, double grace_seconds) {
  EndSession(leader, grace_seconds);
  if (waitpid(leader, nullptr, WNOHANG) == 0) {
    kill(leader, SIGKILL);
    while (waitpid(leader, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void EndLiveSessions() {
  for (std::atomic<pid_t>& slot : g_live)
    if (const pid_t leader = slot.exchange(0); leader > 0)
      EndAndReap(leader, ProcessSession::kGraceSeconds);
}

void NoteLive(pid_t leader) {
  static const bool registered = [] { return std::atexit(EndLiveSessions) == 0; }();
  (void)registered;
  for (std::atomic<pid_t>& slot : g_live) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, leader)) return;
  }
}

void NoteEnded(pid_t leader) {
  for (std::atomic<pid_t>& slot : g_live) {
    pid_t expected = leader;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

}  // namespace

void SpawnWithDefaultSignals(posix_spawnattr_t& attributes, short flags) {
  sigset_t all, none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(
      &attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
}

void AdoptOrphans() {
  static const bool done = [] {
    prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L);
    return true;
  }();
  (void)done;
}

std::vector<ProcessInfo> SessionMembers(pid_t session) {
  std::vector<ProcessInfo> members;
  DIR* proc = opendir("/proc");
  if (!proc) return members;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcessInfo info;
    if (ReadStat(static_cast<pid_t>(pid), info) && info.session == session) members.push_back(info);
  }
  closedir(proc);
  return members;
}

namespace {

// Ends the processes `members` lists (asked again at every round, so that late ones are
// found too), as EndSession says.
template <typename Members>
void EndMembers(Members members, double grace_seconds) {
  const pid_t self = getpid();
  const auto kill_at = Clock::now() + std::chrono::duration<double>(grace_seconds);
  const auto give_up = kill_at + std::chrono::duration<double>(kKillSeconds);
  std::set<pid_t> asked;  // the members sent the polite signals
  for (;;) {
    bool live = false;
    const bool force = Clock::now() >= kill_at;
    for (const ProcessInfo& p : members()) {
      if (p.state == 'Z') {
        // Ended: reaped if it is ours, else its parent's business.
        if (p.parent == self) waitpid(p.pid, nullptr, WNOHANG);
        continue;
      }
      live = true;
      if (force) {
        kill(p.pid, SIGKILL);
      } else if (asked.insert(p.pid).second) {
        // A job that joined after the first round is asked too.
        Signal(p.pid, {SIGHUP, SIGTERM, SIGCONT});
      }
    }
    if (!live || Clock::now() >= give_up) return;
    std::this_thread::sleep_for(kLookAgain);
  }
}

}  // namespace

void EndSession(pid_t session, double grace_seconds) {
  if (session <= 0) return;
  EndMembers([session] { return SessionMembers(session); }, grace_seconds);
}

std::vector<ProcessInfo> SessionDescendants(pid_t spared_group) {
  std::vector<ProcessInfo> all;
  DIR* proc = opendir("/proc");
  if (!proc) return all;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    ProcessInfo info;
    if (ReadStat(static_cast<pid_t>(pid), info)) all.push_back(info);
  }
  closedir(proc);
  const pid_t self = getpid();
  const pid_t session = getsid(0);
  std::map<pid_t, pid_t> parent;
  for (const ProcessInfo& p : all) parent[p.pid] = p.parent;
  std::vector<ProcessInfo> found;
  for (const ProcessInfo& p : all) {
    if (p.pid == self || p.session != session || p.group == spared_group) continue;
    // Up the parents to this process, or to one that is not its descendant. The walk is
    // bounded: /proc is read while processes come and go.
    pid_t up = p.parent;
    for (std::size_t steps = 0; up > 1 && up != self && steps < all.size(); ++steps) {
      const auto it = parent.find(up);
      up = it == parent.end() ? 0 : it->second;
    }
    if (up == self) found.push_back(p);
  }
  return found;
}

void EndSessionDescendants(pid_t spared_group, double grace_seconds) {
  EndMembers([spared_group] { return SessionDescendants(spared_group); }, grace_seconds);
}

std::unique_ptr<ProcessSession> ProcessSession::Start(const std::string& program,
                                                      const std::string& terminal,
                                                      const std::vector<std::string>& env,
                                                      std::string& error) {
  AdoptOrphans();
  // The child leads a new session; opening the terminal there makes it the session's
  // controlling terminal. Every other descriptor of this process stays behind.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  SpawnWithDefaultSignals(attributes, POSIX_SPAWN_SETSID);

  std::vector<std::string> env_copy = env;
  std::vector<char*> envp;
  envp.reserve(env_copy.size() + 1);
  for (std::string& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string argv0 = program;
  char* argv[] = {argv0.data(), nullptr};

  // The exec's own failure comes back as the result, so a missing or unusable program is
  // told apart from one that ran and ended.
  pid_t pid = -1;
  const int result =
      program.find('/') == std::string::npos
          ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, envp.data())
          : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    error = program + ": " + std::strerror(result);
    return nullptr;
  }
  NoteLive(pid);
  return std::unique_ptr<ProcessSession>(new ProcessSession(pid));
}

ProcessSession::~ProcessSession() { End(); }

bool ProcessSession::LeaderEnded() const {
  if (ended_) return true;
  // WNOWAIT leaves it unreaped.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(leader_), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return true;
  return info.si_pid == leader_;
}

void ProcessSession::End(double grace_seconds) {
  if (ended_) return;
  ended_ = true;
  NoteEnded(leader_);
  EndAndReap(leader_, grace_seconds);
}

}  // namespace pentoro
