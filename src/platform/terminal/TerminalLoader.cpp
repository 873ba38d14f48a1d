// The program's side of the terminal front end: the module is looked for beside the program
// (a build directory) and then in the installed module directory, by a path taken from the
// program's own file, never from a search path or a variable; it is loaded once and stays
// loaded (the back end's code and the ending signal's call are in it).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/terminal/Terminal.h"
#include "platform/terminal/TerminalModule.h"

namespace pentoro {

namespace {

const TerminalModuleCalls* g_module = nullptr;

// dlerror()'s text on one line.
std::string OneLine(const char* text) {
  std::string line = text ? text : "unknown error";
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

bool ProgramDirectory(std::filesystem::path& dir, std::string& reason) {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
    reason = std::string("cannot find the program's own file (/proc/self/exe): ") +
             (n < 0 ? std::strerror(errno) : "path too long");
    return false;
  }
  dir =
      std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
  return true;
}

const TerminalModuleCalls* LoadModule(std::string& reason) {
  if (g_module) return g_module;
  std::filesystem::path dir;
  if (!ProgramDirectory(dir, reason)) return nullptr;
  const std::filesystem::path candidates[] = {
      dir / PENTORO_TERMINAL_MODULE_FILE,
      (dir / PENTORO_TERMINAL_MODULE_DIR / PENTORO_TERMINAL_MODULE_FILE).lexically_normal()};
  const std::filesystem::path* found = nullptr;
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::exists(candidate, error)) {
      found = &candidate;
      break;
    }
  }
  if (!found) {
    reason = "the terminal front end is not installed (no " + candidates[0].string() + " or " +
             candidates[1].string() + ")";
    return nullptr;
  }
  const std::string path = found->string();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    reason = "the terminal front end cannot be loaded: " + OneLine(dlerror());
    return nullptr;
  }
  using Entry = const TerminalModuleCalls* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, PENTORO_TERMINAL_MODULE_ENTRY));
  const TerminalModuleCalls* calls = entry ? entry() : nullptr;
  if (!calls) {
    reason = "the terminal front end cannot be loaded: " + path + " is not its module";
  } else if (calls->interface != kTerminalModuleInterface ||
             std::strcmp(calls->version, PENTORO_VERSION) != 0) {
    reason = "the terminal front end cannot be loaded: " + path + " is from pentoro " +
             calls->version + ", not from this pentoro " + PENTORO_VERSION;
    calls = nullptr;
  }
  if (!calls) {
    dlclose(handle);
    return nullptr;
  }
  g_module = calls;
  return g_module;
}

}  // namespace

std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options, std::string& reason) {
  const TerminalModuleCalls* calls = LoadModule(reason);
  return calls ? calls->open(options, reason) : nullptr;
}

}  // namespace pentoro
