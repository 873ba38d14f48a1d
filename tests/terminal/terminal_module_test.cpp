// The terminal front end as a module of its own: the program links none of the terminal's
// libraries, finds the module beside itself or in the installed tree, and a module that is
// missing or cannot be loaded ends --terminal alone, with one line and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Process.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessSpec;
using testing_support::ReadFile;
using testing_support::RunProcess;

constexpr char kModule[] = "pentoro-terminal.so";

// `ldd` of a binary, its output as text.
std::string Ldd(const std::string& binary, const fs::path& dir) {
  ProcessSpec spec;
  spec.argv = {"/usr/bin/ldd", binary};
  spec.dir = dir;
  spec.stdout_path = "ldd.txt";
  spec.stderr_path = "ldd-errors.txt";
  EXPECT_EQ(RunProcess(spec).status, 0) << ReadFile(dir / "ldd-errors.txt");
  return ReadFile(dir / "ldd.txt");
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunIn(const fs::path& dir, const std::string& binary, std::vector<std::string> args) {
  ProcessSpec spec;
  spec.argv = {binary};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.dir = dir;
  spec.env = {{"SDL_AUDIODRIVER", "dummy"}};
  spec.stdout_path = "out.txt";
  spec.stderr_path = "err.txt";
  const int status = RunProcess(spec).status;
  return {status, ReadFile(dir / "out.txt"), ReadFile(dir / "err.txt")};
}

TEST(TerminalModuleTest, ProgramLinksNoTerminalLibraryAndItsModuleDoes) {
  testing_support::ScratchDir scratch("pentoro-module");
  const std::string program = Ldd(PENTORO_BINARY, scratch.Path());
  ASSERT_NE(program.find("libpng16"), std::string::npos) << program;
  const fs::path module = fs::path(PENTORO_BINARY).parent_path() / kModule;
  const std::string terminal = Ldd(module.string(), scratch.Path());
  for (const char* library :
       {"libchafa", "libglib-2.0", "libpcre2", "libtermkey", "libunibilium"}) {
    EXPECT_EQ(program.find(library), std::string::npos) << library << " in\n" << program;
    if (std::string(library) != "libpcre2") {  // glib's, not the module's own
      EXPECT_NE(terminal.find(library), std::string::npos) << library << " not in\n" << terminal;
    }
  }
}

// A copy of the program in <scratch>/games with the module as each case leaves it, beside the
// program or where the installed tree has it (lib/games/pentoro).
TEST(TerminalModuleTest, MissingOrBrokenModuleEndsTerminalRunsOnly) {
  testing_support::ScratchDir scratch("pentoro-module");
  // Some shared object that is not the module: the C library the program runs with.
  const std::string ldd = Ldd(PENTORO_BINARY, scratch.Path());
  const std::size_t libc_at = ldd.find("libc.so.6 => ");
  ASSERT_NE(libc_at, std::string::npos) << ldd;
  const std::size_t path_at = libc_at + std::string("libc.so.6 => ").size();
  const fs::path libc = ldd.substr(path_at, ldd.find(' ', path_at) - path_at);
  const fs::path real_module = fs::path(PENTORO_BINARY).parent_path() / kModule;

  struct Case {
    const char* name;
    const char* where;          // "" (none), "beside" or "installed"
    const char* content;        // "module", "libc", "directory" or the file's bytes
    const char* message_start;  // of the one line on standard error
  } cases[] = {
      {"missing", "", "", "pentoro: the terminal front end is not installed (no "},
      {"not an object file", "beside", "not a shared object\n",
       "pentoro: the terminal front end cannot be loaded: "},
      {"a directory", "installed", "directory",
       "pentoro: the terminal front end cannot be loaded: "},
      {"another library", "beside", "libc", "pentoro: the terminal front end cannot be loaded: "},
      {"installed", "installed", "module",
       "pentoro: --terminal needs a terminal on standard input and output"},
      {"beside", "beside", "module",
       "pentoro: --terminal needs a terminal on standard input and output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = scratch.Path() / c.name;
    fs::create_directories(root / "games");
    const fs::path installed = (root / "games" / PENTORO_MODULE_FROM_GAMES).lexically_normal();
    fs::create_directories(installed);
    const fs::path binary = root / "games/pentoro";
    fs::copy_file(PENTORO_BINARY, binary);
    const std::string where = c.where;
    const std::string content = c.content;
    if (!where.empty()) {
      const fs::path module = (where == "beside" ? root / "games" : installed) / kModule;
      if (content == "module")
        fs::copy_file(real_module, module);
      else if (content == "libc")
        fs::copy_file(libc, module);
      else if (content == "directory")
        fs::create_directory(module);
      else
        testing_support::WriteFile(module, content);
    }

    const Outcome terminal = RunIn(root, binary.string(), {"--terminal"});
    EXPECT_EQ(terminal.status, 2);
    EXPECT_EQ(terminal.out, "");
    EXPECT_EQ(terminal.err.rfind(c.message_start, 0), 0u) << terminal.err;
    ASSERT_FALSE(terminal.err.empty());
    EXPECT_EQ(terminal.err.find('\n'), terminal.err.size() - 1) << terminal.err;

    // Nothing else needs the module.
    const Outcome version = RunIn(root, binary.string(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pentoro ", 0), 0u) << version.out;
    const Outcome headless = RunIn(root, binary.string(), {"--headless", "--keys", "1Ann<Enter>n"});
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_TRUE(fs::exists(root / "pentoro.cnf"));
  }
}

}  // namespace
