// pentoro: flags, the choice of front end, and the start of the game.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/Script.h"
#include "platform/terminal/Terminal.h"
#include "platform/window/Window.h"

namespace {

using namespace pentoro;

constexpr int kUsageError = 2;

const char* kUsage =
    "usage: pentoro [options]\n"
    "  --headless            virtual clock, scripted input, no window and no sound\n"
    "  --terminal[=MODE]     play in this terminal (over SSH, without a display); MODE\n"
    "                        kitty, sixel, iterm or symbols, detected when not given\n"
    "  --keys TEXT           the input script (headless)\n"
    "  --script FILE         the input script from FILE, - for standard input (headless)\n"
    "  --seed N              initial state of the random source\n"
    "  --clock S             headless: time of day at start, seconds since midnight\n"
    "  --date MM-DD-YYYY     the date the game sees\n"
    "  --adapter ega|cga|mda the display adapter of the emulated PC\n"
    "  --no-mouse            the emulated PC has no mouse\n"
    "  --screenshot FILE     headless: PNG of the shown page at exit\n"
    "  --dump-text FILE      headless: the text on the shown page at exit\n"
    "  --dump-state FILE     headless: the game state at exit, as JSON\n"
    "  --trace FILE          headless: one line per event\n"
    "  --idle S              headless: idle seconds after which the run ends (default 2)\n"
    "  --max-time S          headless: virtual seconds after which the run stops (status 3)\n"
    "  --record FILE         write the keys, clicks, waits and dice of the game to FILE as a\n"
    "                        script, to report a bug (replay: --headless --script FILE)\n"
    "  --help, --version\n";

struct Options {
  bool headless = false;
  std::optional<TerminalOptions> terminal;
  std::optional<std::string> keys, script_file, record;
  MachineConfig machine;
  HeadlessOptions headless_options;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "pentoro: %s (see pentoro --help)\n", message.c_str());
  std::exit(kUsageError);
}

bool ParseSeconds(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

bool ValidDate(const std::string& d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (d[static_cast<std::size_t>(i)] < '0' || d[static_cast<std::size_t>(i)] > '9') return false;
  const int month = std::stoi(d.substr(0, 2)), day = std::stoi(d.substr(3, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

Options ParseFlags(int argc, char** argv) {
  Options o;
  bool headless_only_given = false;
  std::string headless_flag;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    std::optional<std::string> inline_value;
    if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) UsageError("flag " + flag + " needs a value");
      return argv[++i];
    };
    auto seconds = [&](double low, double high) {
      const std::string v = value();
      double s = 0;
      if (!ParseSeconds(v, s) || s < low || s >= high)
        UsageError("flag " + flag + ": bad number of seconds '" + v + "'");
      return s;
    };
    auto no_value = [&] {
      if (inline_value) UsageError("flag " + flag + " takes no value");
    };
    if (flag == "--help") {
      no_value();
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (flag == "--version") {
      no_value();
      std::printf("pentoro %s\n", PENTORO_VERSION);
      std::exit(0);
    } else if (flag == "--headless") {
      no_value();
      o.headless = true;
    } else if (flag == "--terminal") {
      // The terminal front end; its mode only as --terminal=MODE, so that a plain --terminal
      // never takes the next flag as its value.
      TerminalOptions terminal;
      if (inline_value) {
        PictureMode mode{};
        if (!ParsePictureMode(*inline_value, mode))
          UsageError("flag --terminal: unknown mode '" + *inline_value +
                     "' (kitty, sixel, iterm or symbols)");
        terminal.mode = mode;
      }
      o.terminal = terminal;
    } else if (flag == "--keys") {
      if (o.keys || o.script_file) UsageError("flag " + flag + ": only one input script");
      o.keys = value();
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--script") {
      if (o.keys || o.script_file) UsageError("flag " + flag + ": only one input script");
      o.script_file = value();
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--seed") {
      const std::string v = value();
      std::uint64_t seed = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (v.empty() || ec != std::errc() || ptr != v.data() + v.size())
        UsageError("flag --seed: bad seed '" + v + "' (a whole number 0 or more)");
      o.machine.seed = seed;
    } else if (flag == "--clock") {
      o.headless_options.start_time_of_day = seconds(0, 86400);
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--date") {
      const std::string v = value();
      if (!ValidDate(v)) UsageError("flag --date: bad date '" + v + "' (MM-DD-YYYY)");
      o.machine.date = v;
    } else if (flag == "--adapter") {
      const std::string v = value();
      if (v == "ega")
        o.machine.adapter = Adapter::kEga;
      else if (v == "cga")
        o.machine.adapter = Adapter::kCga;
      else if (v == "mda")
        o.machine.adapter = Adapter::kMda;
      else
        UsageError("flag --adapter: unknown adapter '" + v + "' (ega, cga or mda)");
    } else if (flag == "--no-mouse") {
      no_value();
      o.machine.mouse = false;
    } else if (flag == "--screenshot" || flag == "--dump-text" || flag == "--dump-state" ||
               flag == "--trace") {
      const std::string v = value();
      if (v.empty()) UsageError("flag " + flag + " needs a file name");
      (flag == "--screenshot"   ? o.headless_options.screenshot
       : flag == "--dump-text"  ? o.headless_options.dump_text
       : flag == "--dump-state" ? o.headless_options.dump_state
                                : o.headless_options.trace) = v;
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--record") {
      const std::string v = value();
      if (v.empty()) UsageError("flag --record needs a file name");
      o.record = v;
    } else if (flag == "--idle") {
      o.headless_options.idle_seconds = seconds(0, 1e9);
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--max-time") {
      o.headless_options.max_seconds = seconds(0, 1e12);
      headless_only_given = true, headless_flag = flag;
    } else {
      UsageError("unknown flag " + flag);
    }
  }
  if (headless_only_given && !o.headless) UsageError("flag " + headless_flag + " needs --headless");
  if (o.headless && o.terminal) UsageError("flag --terminal cannot go with --headless");
  return o;
}

std::string ReadScript(const Options& o) {
  if (o.keys) return *o.keys;
  if (!o.script_file) return {};
  if (*o.script_file == "-")
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  std::ifstream in(*o.script_file, std::ios::binary);
  if (!in) UsageError("flag --script: cannot read " + *o.script_file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts --record, and says how the recording replays: on the same date and machine.
void StartRecording(Platform& pc, const Options& o) {
  if (!o.record) return;
  std::string error;
  if (!pc.Record(*o.record, error)) UsageError("flag --record: " + error);
  std::string machine;
  if (o.machine.adapter == Adapter::kCga) machine += " --adapter cga";
  if (!o.machine.mouse) machine += " --no-mouse";
  std::fprintf(stderr,
               "pentoro: recording to %s (replay: pentoro --headless --date %s%s --script %s)\n",
               o.record->c_str(), pc.Date().c_str(), machine.c_str(), o.record->c_str());
}

int RunGame(Platform& pc, Game& game) {
  int status = 0;
  try {
    game.ProgramEntry();
  } catch (const RunEnd& end) {
    status = end.status;
  }
  pc.EndRecording();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseFlags(argc, argv);

  std::vector<ScriptToken> script;
  if (options.headless) {
    ScriptError error;
    if (!ParseScript(ReadScript(options), script, error)) UsageError(error.message);
  }

  std::string font_error;
  const std::optional<Fonts> fonts = Fonts::Load(Fonts::RomPath(), font_error);
  if (!fonts) {
    std::fprintf(stderr, "pentoro: %s\n", font_error.c_str());
    return 1;
  }

  if (options.headless) {
    HeadlessBackend backend(std::move(script), options.headless_options);
    Platform pc(backend, *fonts, options.machine);
    Game game(pc);
    backend.SetStateDumper([&game] { return game.DumpState(); });
    StartRecording(pc, options);
    const int status = RunGame(pc, game);
    backend.Finish(pc, status);
    return status;
  }

  if (options.terminal) {
    std::string reason;
    std::unique_ptr<Backend> terminal = OpenTerminalBackend(*options.terminal, reason);
    if (!terminal) {
      std::fprintf(stderr, "pentoro: %s\n", reason.c_str());
      return kUsageError;
    }
    int status = 0;
    {
      Platform pc(*terminal, *fonts, options.machine);
      Game game(pc);
      StartRecording(pc, options);
      status = RunGame(pc, game);
      terminal.reset();  // the terminal as it was, before anything else is said
    }
    RaiseTerminalEndingSignal();
    return status;
  }

  std::string reason;
  std::unique_ptr<Backend> window = OpenWindowBackend(reason);
  if (!window) {
    std::fprintf(stderr,
                 "Unsupported video adapter, exiting....\n"
                 "pentoro: no window could be opened (%s); pentoro --headless runs without "
                 "one (see pentoro --help)\n",
                 reason.c_str());
    return 1;
  }
  Platform pc(*window, *fonts, options.machine);
  Game game(pc);
  StartRecording(pc, options);
  return RunGame(pc, game);
}
