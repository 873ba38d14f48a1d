// The command interpreter: which program runs, the process on its pseudo-terminal, and the
// platform's loop that routes every key to it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "framebuffer_fixture.h"
#include "key_events.h"
#include "platform/interpreter/CommandInterpreter.h"
#include "platform/machine/Platform.h"
#include "support/FakeBackend.h"
#include "support/ScratchDir.h"

namespace pentoro {
namespace {

using testing::Extended;
using testing::Key;

// Sets an environment variable for the length of a test (unset: nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CommandInterpreterChoice, ComspecThenShellThenBinSh) {
  struct Case {
    const char* comspec;
    const char* shell;
    const char* program;
  };
  const Case cases[] = {
      {"/bin/dash", "/bin/bash", "/bin/dash"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {nullptr, nullptr, "/bin/sh"},
      {"", "", "/bin/sh"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseCommandInterpreter(c.comspec, c.shell), c.program)
        << (c.comspec ? c.comspec : "(unset)") << " / " << (c.shell ? c.shell : "(unset)");
}

// Serves the interpreter until it ends; false if it is still running after `seconds`.
bool ServeUntilExit(CommandInterpreter& shell, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!shell.Exited()) {
    if (std::chrono::steady_clock::now() > end) return false;
    shell.Service(0.05);
  }
  return true;
}

void Type(CommandInterpreter& shell, const std::string& text) {
  for (char c : text) shell.TypeKey(Key(std::string(1, c)));
}

// Every row of the interpreter's screen, as text.
std::string ScreenText(InterpreterScreen& screen) {
  std::string text;
  for (int row = 1; row <= InterpreterScreen::kRows; ++row) {
    for (int column = 1; column <= InterpreterScreen::kColumns; ++column)
      text += static_cast<char>(screen.CellAt(row, column).code);
    text += '\n';
  }
  return text;
}

TEST(CommandInterpreterProcess, RunsOnAnEightyByTwentyFiveTerminalOfItsOwn) {
  const ScopedEnv lines("LINES", "99");
  std::string error;
  std::unique_ptr<CommandInterpreter> shell = CommandInterpreter::Start("/bin/sh", error);
  ASSERT_TRUE(shell) << error;
  Type(*shell, "echo \"<$TERM|$LINES|$(stty size)|$((6*7))>\"; echo ctty >/dev/tty\r");
  Type(*shell, "exit\r");
  ASSERT_TRUE(ServeUntilExit(*shell, 10));
  const std::string text = ScreenText(shell->Screen());
  EXPECT_NE(text.find("<xterm-256color||25 80|42>"), std::string::npos) << text;
  EXPECT_NE(text.find("\nctty"), std::string::npos) << "the terminal is its controlling one";
}

TEST(CommandInterpreterProcess, AProgramThatCannotRunIsReported) {
  const testing_support::ScratchDir scratch("pentoro-interpreter");
  const std::filesystem::path& dir = scratch.Path();
  const auto file = [&](const char* name, const char* text, mode_t mode) {
    std::ofstream(dir / name) << text;
    chmod((dir / name).c_str(), mode);
    return (dir / name).string();
  };
  const std::string cases[] = {
      (dir / "missing").string(),
      file("plain.txt", "echo hi\n", 0644),       // not executable
      file("no-interpreter", "echo hi\n", 0755),  // executable, but no program
      dir.string(),                               // a directory
      "no-such-program-on-the-path",
  };
  for (const std::string& program : cases) {
    std::string error;
    EXPECT_EQ(CommandInterpreter::Start(program, error), nullptr) << program;
    EXPECT_FALSE(error.empty()) << program;
  }
}

TEST(CommandInterpreterProcess, EndingItWhileItRunsLeavesNoProcessBehind) {
  // The second one ignores the hang-up and reads no input: it must be killed.
  for (const char* command : {"echo pid=$$.\r", "trap '' HUP; echo pid=$$.; exec sleep 100\r"}) {
    std::string error;
    std::unique_ptr<CommandInterpreter> shell = CommandInterpreter::Start("/bin/sh", error);
    ASSERT_TRUE(shell) << error;
    Type(*shell, command);
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t at = std::string::npos;
    while (std::chrono::steady_clock::now() < end) {
      shell->Service(0.05);
      text = ScreenText(shell->Screen());
      // The answer, not the echo of the command (which may come before the prompt).
      for (at = text.find("pid="); at != std::string::npos; at = text.find("pid=", at + 1))
        if (std::isdigit(static_cast<unsigned char>(text[at + 4]))) break;
      if (at != std::string::npos && text.find('.', at) != std::string::npos) break;
    }
    ASSERT_NE(at, std::string::npos) << text;
    const pid_t pid = std::stoi(text.substr(at + 4));
    ASSERT_EQ(kill(pid, 0), 0);
    shell.reset();
    EXPECT_EQ(kill(pid, 0), -1) << "process " << pid << " is still there, or unreaped";
    EXPECT_EQ(errno, ESRCH);
  }
}

// A back end that types its keys one per key read, as fast as the loop asks.
using TypingBackend = testing_support::FakeBackend;

TEST(PlatformInterpreter, EveryKeyGoesToTheInterpreterWhileItRuns) {
  const ScopedEnv comspec("COMSPEC", "/bin/sh");
  TypingBackend backend;
  Platform pc(backend, testing::InstalledFonts(), MachineConfig{});
  int help_runs = 0;
  pc.OnKeyTrap(1, [&] { ++help_runs; });
  pc.EnableKeyTrap(1);
  pc.Screen(0);
  pc.Print("Type EXIT to return", true);
  pc.PressKey(Key("\x01"));  // waiting in the buffer: typed in first
  backend.keys.push_back(Extended(scan::kF1));
  // Ctrl+U drops the bytes of Ctrl+A and F1 from the line.
  for (const char* text : {"\x15", "e", "c", "h", "o",  " ", "$", "(", "(", "6",
                           "*",    "7", ")", ")", "\r", "e", "x", "i", "t", "\r"})
    backend.keys.push_back(Key(text));

  ASSERT_TRUE(pc.RunCommandInterpreter());
  EXPECT_EQ(backend.started, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(help_runs, 0) << "F1 went to the interpreter";
  EXPECT_EQ(pc.InKey(), "") << "no key was left for the game";
  const std::string dump = pc.Display().TextDump();
  EXPECT_EQ(testing::DumpLine(dump, 1).substr(0, 19), "Type EXIT to return");
  EXPECT_NE(dump.find("42"), std::string::npos) << dump;

  // Afterwards the traps are live again.
  pc.PressKey(Extended(scan::kF1));
  pc.InKey();
  EXPECT_EQ(help_runs, 1);
}

TEST(PlatformInterpreter, AFailedStartLeavesTheScreenAndHeldTrapsGiveKeys) {
  const ScopedEnv comspec("COMSPEC", "/nonexistent/command");
  TypingBackend backend;
  Platform pc(backend, testing::InstalledFonts(), MachineConfig{});
  int help_runs = 0;
  pc.OnKeyTrap(1, [&] { ++help_runs; });
  pc.EnableKeyTrap(1);
  pc.Screen(0);
  pc.Print("kept", true);
  EXPECT_FALSE(pc.RunCommandInterpreter());
  EXPECT_TRUE(backend.started.empty());
  EXPECT_EQ(testing::DumpLine(pc.Display().TextDump(), 1).substr(0, 5), "kept ");

  pc.HoldKeyTraps(true);
  pc.PressKey(Extended(scan::kF1));
  EXPECT_EQ(pc.InKey(), ExtendedKey(scan::kF1));
  pc.HoldKeyTraps(false);
  EXPECT_EQ(help_runs, 0);
}

}  // namespace
}  // namespace pentoro
