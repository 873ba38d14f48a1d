// The command interpreter: which program runs, the bytes the keys send, how the terminal's
// screen reads in text mode, the process on its pseudo-terminal, and the platform's loop that
// routes every key to it.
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
#include "platform/CommandInterpreter.h"
#include "platform/Platform.h"
#include "support/FakeBackend.h"

namespace pentoro {
namespace {

KeyEvent Key(const std::string& text, int flags = 0) { return {text, 0, flags}; }
KeyEvent Extended(int scan_code, int flags = 0) {
  return {ExtendedKey(scan_code), scan_code, flags};
}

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

TEST(CommandInterpreterColors, NearestOfTheSixteenOrOfTheEightBackgrounds) {
  EXPECT_EQ(NearestTextColor(0xAA, 0x55, 0x00), 6);  // every palette colour is itself
  EXPECT_EQ(NearestTextColor(0x55, 0xFF, 0xFF), 11);
  EXPECT_EQ(NearestTextColor(0xFF, 0x00, 0x00), 4);
  EXPECT_EQ(NearestTextColor(0xFF, 0x60, 0x60), 12);
  EXPECT_EQ(NearestTextColor(0xFF, 0xFF, 0xFF, 8), 7);
  EXPECT_EQ(NearestTextColor(0x30, 0x30, 0xF0, 8), 1);
}

// The bytes one key sends, on a terminal that has first been sent `setup`.
std::string BytesOf(const KeyEvent& key, char erase = '\x7f', const std::string& setup = "") {
  std::string out;
  TerminalScreen screen([&out](std::string_view bytes) { out.append(bytes); });
  screen.Write(setup);
  screen.TypeKey(key, erase);
  return out;
}

TEST(TerminalKeys, TheGamesKeyTextsAsTerminalBytes) {
  struct Case {
    KeyEvent key;
    char erase;
    std::string setup;
    std::string bytes;
    const char* what;
  };
  const Case cases[] = {
      {Key("a"), '\x7f', "", "a", "a letter"},
      {Key("\r"), '\x7f', "", "\r", "Enter"},
      {Key("\t"), '\x7f', "", "\t", "Tab"},
      {Key("\x1b"), '\x7f', "", "\x1b", "Escape"},
      {Key("\b"), '\x7f', "", "\x7f", "Backspace sends the erase character"},
      {Key("\b"), '\b', "", "\b", "... whichever the terminal takes"},
      {Key("\b", keyflag::kCtrl), '\x7f', "", "\b", "Ctrl+H is itself"},
      {Key("\x03", keyflag::kCtrl), '\x7f', "", "\x03", "Ctrl+C"},
      {Key("\x82"), '\x7f', "", "\xc3\xa9", "code page 437 as UTF-8"},
      {Extended(scan::kUp), '\x7f', "", "\x1b[A", "Up"},
      {Extended(scan::kUp), '\x7f', "\x1b[?1h", "\x1bOA", "Up in application cursor mode"},
      {Extended(scan::kLeft, keyflag::kCtrl), '\x7f', "", "\x1b[1;5D", "Ctrl+Left"},
      {Extended(scan::kDel), '\x7f', "", "\x1b[3~", "Delete"},
      {Extended(scan::kF1), '\x7f', "", "\x1bOP", "F1 goes to the terminal too"},
      {Extended(scan::kF12), '\x7f', "", "\x1b[24~", "F12"},
      {Extended(15), '\x7f', "", "\x1b[Z", "Shift+Tab"},
      {Extended(33, keyflag::kAlt), '\x7f', "",
       "\x1b"
       "f",
       "Alt+F"},
      {Extended(200), '\x7f', "", "", "an extended key without a meaning"},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesOf(c.key, c.erase, c.setup), c.bytes) << c.what;
}

TEST(TerminalScreenCells, ColoursAttributesAndCharacters) {
  TerminalScreen screen([](std::string_view) {});
  screen.Write(
      "\x1b[31mR\x1b[1;34mB\x1b[0m\x1b[42mG\x1b[0m\x1b[7mV\x1b[0m"
      "\x1b[38;5;203mX\x1b[38;2;0;170;0mY\x1b[0m\x1b[103mZ\x1b[0m"
      "\xc3\xa9\xe2\x94\x80\xe5\xad\x97!");
  struct Expect {
    int column;
    std::uint8_t code;
    int fg, bg;
    const char* what;
  };
  const Expect cells[] = {
      {1, 'R', 4, 0, "red is attribute 4"},
      {2, 'B', 9, 0, "bold makes the colour bright"},
      {3, 'G', 7, 2, "a background colour"},
      {4, 'V', 0, 7, "reverse video"},
      {5, 'X', 12, 0, "a 256-colour index, nearest"},
      {6, 'Y', 2, 0, "an RGB colour, nearest"},
      {7, 'Z', 7, 6, "a bright background, as one of the eight"},
      {8, 0x82, 7, 0, "e acute"},
      {9, 0xC4, 7, 0, "a box-drawing line"},
      {10, 0xFE, 7, 0, "a character code page 437 lacks"},
      {11, ' ', 7, 0, "... wide: the second half is blank"},
      {12, '!', 7, 0, "then on"},
  };
  for (const Expect& e : cells) {
    const TerminalScreen::Cell cell = screen.CellAt(1, e.column);
    EXPECT_EQ(cell.code, e.code) << e.what;
    EXPECT_EQ(cell.fg, e.fg) << e.what;
    EXPECT_EQ(cell.bg, e.bg) << e.what;
  }
}

TEST(TerminalScreenCells, StartsFromTheTextOnScreenAndSetsTheCursor) {
  TerminalScreen screen([](std::string_view) {});
  std::string lines = "Type EXIT to return" + std::string(61, ' ') + "\n";
  for (int row = 2; row <= 25; ++row) lines += std::string(80, ' ') + "\n";
  screen.Seed(lines, 2, 1);
  screen.Write("$ ");
  EXPECT_EQ(screen.CellAt(1, 1).code, 'T');
  EXPECT_EQ(screen.CellAt(1, 19).code, 'n');
  EXPECT_EQ(screen.CellAt(2, 1).code, '$');
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 3);

  Framebuffer fb(testing::InstalledFonts());
  fb.SetMode(0);
  ASSERT_TRUE(screen.Changed());
  screen.Draw(fb);
  EXPECT_FALSE(screen.Changed());
  const std::string dump = fb.TextDump();
  EXPECT_EQ(testing::DumpLine(dump, 1).substr(0, 20), "Type EXIT to return ");
  EXPECT_EQ(testing::DumpLine(dump, 2).substr(0, 3), "$  ");
  std::vector<std::uint32_t> rgb;
  fb.RenderShown(rgb);
  // The adapter's underline in the blank cell's grey: scan lines 11 and 12 of row 2, column 3.
  EXPECT_EQ(rgb[(14 + 11) * 640 + 2 * 8 + 3], 0xAAAAAAu) << "the cursor's first line";
  EXPECT_EQ(rgb[(14 + 12) * 640 + 2 * 8 + 3], 0xAAAAAAu) << "its second line";
  EXPECT_EQ(rgb[(14 + 7) * 640 + 2 * 8 + 3], 0x000000u) << "not a block";
  EXPECT_EQ(rgb[(14 + 13) * 640 + 2 * 8 + 3], 0x000000u) << "the cell's bottom line is free";
  EXPECT_EQ(rgb[(14 + 11) * 640 + 3 * 8 + 3], 0x000000u) << "the cell after it is not drawn";

  screen.Write("\x1b[?25l");
  screen.Draw(fb);
  fb.RenderShown(rgb);
  EXPECT_EQ(rgb[(14 + 11) * 640 + 2 * 8 + 3], 0x000000u) << "a hidden cursor is not drawn";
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
std::string ScreenText(TerminalScreen& screen) {
  std::string text;
  for (int row = 1; row <= TerminalScreen::kRows; ++row) {
    for (int column = 1; column <= TerminalScreen::kColumns; ++column)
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
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pentoro-interpreter-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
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
  std::filesystem::remove_all(dir);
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
