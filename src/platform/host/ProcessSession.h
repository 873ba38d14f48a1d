// A program started as the leader of a session of its own, and every process that joins that
// session after it: the jobs it starts in their own process groups, their children, and the
// orphans among them. Ending the session ends them all, as a terminal that goes away would
// hang them up, and then by force those that stay. Processes that leave the session (setsid,
// as a daemon does) are left alone. Linux: the members are found in /proc by session id, and
// this process becomes the subreaper of its descendants so that orphans are its children
// and can be reaped.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace pentoro {

class ProcessSession {
 public:
  // How long the processes of an ending session get to end after the hang-up before they
  // are killed.
  static constexpr double kGraceSeconds = 0.3;

  // Starts `program` (no arguments, no shell in between; a name without a slash is looked up
  // on PATH) with the environment `env` as the leader of a new session, its standard input,
  // output and error opened on the terminal device `terminal`, which becomes the session's
  // controlling terminal. Every signal starts at its default action and none is blocked;
  // no other descriptor of this process is inherited. nullptr and a one-line `error` when it
  // cannot be started (missing program, not executable, not a program).
  static std::unique_ptr<ProcessSession> Start(const std::string& program,
                                               const std::string& terminal,
                                               const std::vector<std::string>& env,
                                               std::string& error);
  // Ends the session if End has not. So does the program's exit (std::exit, from wherever it
  // is called, a library's included) while a session is live; only a kill or a crash escapes.
  ~ProcessSession();
  ProcessSession(const ProcessSession&) = delete;
  ProcessSession& operator=(const ProcessSession&) = delete;

  pid_t Leader() const { return leader_; }
  // The leader has ended. It stays unreaped until End, so its number, which is the
  // session's and its process group's, cannot be taken by another process meanwhile.
  bool LeaderEnded() const;
  // Ends every process of the session (see EndSession) and reaps the leader.
  void End(double grace_seconds = kGraceSeconds);

 private:
  explicit ProcessSession(pid_t leader) : leader_(leader) {}
  pid_t leader_;
  bool ended_ = false;
};

// A process as /proc shows it.
struct ProcessInfo {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
  char state = '?';  // 'Z' for one that has ended and waits to be reaped
};
// Every process whose session id is `session`, ended ones not yet reaped included.
std::vector<ProcessInfo> SessionMembers(pid_t session);

// Sends every process of session `session` a hang-up, a termination request and a
// continue (stopped jobs must run to take them); those still there after `grace_seconds`
// are killed. Members that are this process's children (the leader, adopted orphans) are
// reaped. Returns once no live member is left, or after a further two seconds of trying
// (a process stuck in the kernel cannot be killed sooner).
void EndSession(pid_t session, double grace_seconds = ProcessSession::kGraceSeconds);

// The processes of this process's session that descend from it (its children, theirs, and
// the orphans it adopted: see AdoptOrphans), this process and the members of process group
// `spared_group` left out. For a program run in this session, on the terminal this process
// has (the terminal's own shell-out): it and the jobs it started, which a session of their
// own cannot be given without taking the terminal from this session.
std::vector<ProcessInfo> SessionDescendants(pid_t spared_group);
// Ends them as EndSession ends a session's members.
void EndSessionDescendants(pid_t spared_group,
                           double grace_seconds = ProcessSession::kGraceSeconds);

// Sets `attributes` so that the spawned program starts with every signal at its default
// action and none blocked, whatever this process ignores or blocks (the stop signals' hold,
// SIGPIPE). `flags` are further POSIX_SPAWN_* flags (the session or process group).
void SpawnWithDefaultSignals(posix_spawnattr_t& attributes, short flags);

// Makes this process the subreaper of its descendants (Linux): a process whose parent ends
// becomes its child instead of init's. Done once; later calls do nothing.
void AdoptOrphans();

}  // namespace pentoro
