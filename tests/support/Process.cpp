/*
 * Starts child processes and collects how they ended, and reads and writes whole files.
 * StartProcess builds the argument and environment arrays, forks, and lets the child set up its
 * directory, streams and alarm before exec; WaitProcess turns the raw wait status into a result. A
 * caller that must act on the running child uses the two separately, others use RunProcess.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

// Opens `path` as descriptor `target` of the child; false when it cannot.
bool Redirect(const char* path, int flags, int target) {
  const int fd = open(path, flags, 0644);
  if (fd < 0) return false;
  // When open already returned the wanted number, closing it would shut the stream just set up.
  if (fd != target) {
    dup2(fd, target);
    close(fd);
  }
  return true;
}

}  // namespace

pid_t StartProcess(const ProcessSpec& spec) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = spec.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // The check for '=' right after the name keeps longer names: setting HOME leaves HOMEDIR
    // alone.
    for (const auto& [name, value] : spec.env)
      replaced = replaced ||
                 (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
    if (!replaced) env_strings.emplace_back(*e);
  }
  for (const auto& [name, value] : spec.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string dir = spec.dir.string();
  // Rounded up, because alarm(0) sets no alarm: a limit of 0.5 becomes 1.
  const auto alarm_seconds = static_cast<unsigned>(std::ceil(spec.time_limit_seconds));

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // This goes first, so relative stream paths and a relative program path are resolved in the
    // new directory. Status 126 means the setup failed, 127 that exec did.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    if (!Redirect(spec.stdin_path.c_str(), O_RDONLY, 0)) _exit(126);
    if (!spec.stdout_path.empty() &&
        !Redirect(spec.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1))
      _exit(126);
    if (!spec.stderr_path.empty() &&
        !Redirect(spec.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2))
      _exit(126);
    // The alarm outlives exec: a run that hangs is ended by its SIGALRM.
    alarm(alarm_seconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

ProcessResult WaitProcess(pid_t pid, std::chrono::steady_clock::time_point start) {
  int raw = 0;
  // A signal to the parent can interrupt the wait; the child is still there, so it is tried again.
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  ProcessResult result;
  result.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(raw)) {
    result.status = WEXITSTATUS(raw);
  } else if (WIFSIGNALED(raw)) {
    result.signal = WTERMSIG(raw);
    result.timed_out = result.signal == SIGALRM;
  }
  return result;
}

ProcessResult RunProcess(const ProcessSpec& spec) {
  const auto start = std::chrono::steady_clock::now();
  return WaitProcess(StartProcess(spec), start);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testing_support
