// pentoro: flags, the choice of front end, and the start of the game.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunSession.h"
#include "cli/AdvisorCommands.h"
#include "cli/CommandLine.h"
#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/Script.h"
#include "platform/host/SameFile.h"
#include "platform/host/StopSignals.h"
#include "platform/machine/ExitStatus.h"
#include "platform/machine/Platform.h"
#include "platform/terminal/Terminal.h"
#include "platform/window/Window.h"

namespace {

using namespace pentoro;

// The longest virtual run --max-time and --idle may ask for (about 11.6 days; a run at the
// default limit of 100000 s takes seconds of real time).
constexpr double kMaxRunSeconds = 1e6;

const char* kUsage =
    "usage: pentoro [options]\n"
    "  --headless            virtual clock, scripted input, no window and no sound\n"
    "  --terminal[=MODE]     play in this terminal (over SSH, without a display); MODE\n"
    "                        kitty, sixel, iterm, symbols or sextants, detected when not\n"
    "                        given\n"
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
    "                        script, to report a bug (replay: --headless --replay --script\n"
    "                        FILE)\n"
    "  --replay              headless: the script is a recording, perhaps someone else's:\n"
    "                        the emulated PC has no command interpreter, and the script\n"
    "                        may not write files (<shot>, <text>, <state>)\n"
    "  --help, --version\n"
    "exit status: 0 normal end, 1 unsupported adapter (or no window or font ROM), 2 bad\n"
    "flags or script, 3 headless time limit, 4 an output file could not be written whole,\n"
    "5 the replay of --analyse diverged from the recording\n";

struct Options {
  bool headless = false;
  std::optional<TerminalOptions> terminal;
  std::optional<std::string> keys, script_file, record;
  bool replay = false;  // --replay: the script is a recording, and only data
  MachineConfig machine;
  HeadlessOptions headless_options;
};

// A value as an error message shows it.
std::string Shown(const std::string& value) { return "'" + QuotedExcerpt(value) + "'"; }

// A date of the calendar in use (years 1 to 9999), as MM-DD-YYYY.
bool ValidDate(const std::string& d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (d[static_cast<std::size_t>(i)] < '0' || d[static_cast<std::size_t>(i)] > '9') return false;
  const int month = std::stoi(d.substr(0, 2)), day = std::stoi(d.substr(3, 2));
  const int year = std::stoi(d.substr(6, 4));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

Options ParseFlags(int argc, char** argv) {
  Options o;
  bool headless_only_given = false;
  std::string headless_flag;
  for (CommandLine args(argc, argv); args.Next();) {
    const std::string& flag = args.Flag();
    const std::optional<std::string>& inline_value = args.InlineValue();
    // Seconds from `low` up to `high` (`high` itself only when `high_included`).
    auto seconds = [&](double low, double high, bool high_included, const char* range) {
      const std::string v = args.Value();
      double s = 0;
      if (!ParseDecimal(v, s) || s < low || s > high || (s == high && !high_included))
        UsageError("flag " + flag + ": bad number of seconds " + Shown(v) + " (a decimal number " +
                   range + ")");
      return s;
    };
    if (flag == "--help") {
      args.NoValue();
      std::fputs(kUsage, stdout);
      std::fputs(AdvisorUsage(), stdout);
      std::exit(kExitNormal);
    } else if (flag == "--version") {
      args.NoValue();
      std::printf("pentoro %s\n", PENTORO_VERSION);
      std::exit(kExitNormal);
    } else if (flag == "--headless") {
      args.NoValue();
      o.headless = true;
    } else if (flag == "--terminal") {
      // The terminal front end; its mode only as --terminal=MODE, so that a plain --terminal
      // never takes the next flag as its value.
      TerminalOptions terminal;
      if (inline_value) {
        PictureMode mode{};
        if (!ParsePictureMode(*inline_value, mode))
          UsageError("flag --terminal: unknown mode '" + *inline_value +
                     "' (kitty, sixel, iterm, symbols or sextants)");
        terminal.mode = mode;
      }
      o.terminal = terminal;
    } else if (flag == "--keys") {
      if (o.keys || o.script_file) UsageError("flag " + flag + ": only one input script");
      o.keys = args.Value();
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--script") {
      if (o.keys || o.script_file) UsageError("flag " + flag + ": only one input script");
      o.script_file = args.Value();
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--replay") {
      args.NoValue();
      o.replay = true;
      o.machine.command_interpreter = false;
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--seed") {
      const std::string v = args.Value();
      std::uint64_t seed = 0;
      auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (v.empty() || ec != std::errc() || ptr != v.data() + v.size())
        UsageError("flag --seed: bad seed " + Shown(v) + " (a whole number 0 or more)");
      o.machine.seed = seed;
    } else if (flag == "--clock") {
      o.headless_options.start_time_of_day = seconds(0, 86400, false, "below 86400");
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--date") {
      const std::string v = args.Value();
      if (!ValidDate(v)) UsageError("flag --date: bad date " + Shown(v) + " (MM-DD-YYYY)");
      o.machine.date = v;
    } else if (flag == "--adapter") {
      const std::string v = args.Value();
      if (v == "ega")
        o.machine.adapter = Adapter::kEga;
      else if (v == "cga")
        o.machine.adapter = Adapter::kCga;
      else if (v == "mda")
        o.machine.adapter = Adapter::kMda;
      else
        UsageError("flag --adapter: unknown adapter " + Shown(v) + " (ega, cga or mda)");
    } else if (flag == "--no-mouse") {
      args.NoValue();
      o.machine.mouse = false;
    } else if (flag == "--screenshot" || flag == "--dump-text" || flag == "--dump-state" ||
               flag == "--trace") {
      const std::string v = args.Value();
      if (v.empty()) UsageError("flag " + flag + " needs a file name");
      (flag == "--screenshot"   ? o.headless_options.screenshot
       : flag == "--dump-text"  ? o.headless_options.dump_text
       : flag == "--dump-state" ? o.headless_options.dump_state
                                : o.headless_options.trace) = v;
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--record") {
      const std::string v = args.Value();
      if (v.empty()) UsageError("flag --record needs a file name");
      // The recording would replace the high scores, and the game then read it as them.
      if (SameFile(v, Game::kHighScoreFile))
        UsageError("flag --record: " + QuotedExcerpt(v) + " is the high-score file " +
                   Game::kHighScoreFile + "; record to another file");
      o.record = v;
    } else if (flag == "--idle") {
      o.headless_options.idle_seconds = seconds(0, kMaxRunSeconds, true, "up to 1000000");
      headless_only_given = true, headless_flag = flag;
    } else if (flag == "--max-time") {
      o.headless_options.max_seconds = seconds(0, kMaxRunSeconds, true, "up to 1000000");
      headless_only_given = true, headless_flag = flag;
    } else {
      UsageError("unknown flag " + QuotedExcerpt(flag));
    }
  }
  if (headless_only_given && !o.headless) UsageError("flag " + headless_flag + " needs --headless");
  if (o.headless && o.terminal) UsageError("flag --terminal cannot go with --headless");
  return o;
}

std::string ReadScript(const Options& o) {
  if (o.keys) return *o.keys;
  if (!o.script_file) return {};
  std::string text, problem;
  const std::string& path = *o.script_file;
  if (path == "-") {
    if (!ReadBounded(STDIN_FILENO, text, problem))
      UsageError("flag --script: standard input: " + problem);
    return text;
  }
  if (!ReadInputFile(path, text, problem, " (use - for standard input)"))
    UsageError("flag --script: " + problem);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // The advisor's flags (cli/AdvisorCommands.cpp) come out of the command line first; its
  // commands run without the game.
  const AdvisorFlags advisor_flags = TakeAdvisorFlags(argc, argv);
  if (advisor_flags.command != AdvisorFlags::Command::kNone)
    return RunAdvisorCommand(advisor_flags);

  const Options options = ParseFlags(argc, argv);
  // Before the window opens, so that these signals end the run here rather than in SDL.
  CatchStopSignals();
  // An output file that reaches the file size limit (ulimit -f) fails to be written, with
  // EFBIG, and is reported as any other output that could not be written whole.
  std::signal(SIGXFSZ, SIG_IGN);
  // An output whose reader has gone (a pipe closed early) fails its writes, which the run
  // reports (status 4), instead of ending the program where it stands.
  std::signal(SIGPIPE, SIG_IGN);

  Script script;
  if (options.headless) {
    ScriptError error;
    if (!ParseScript(ReadScript(options), script, error,
                     options.replay ? Snapshots::kRefused : Snapshots::kAllowed))
      UsageError(error.message);
  }

  std::string font_error;
  const std::optional<Fonts> fonts = Fonts::LoadDefault(font_error);
  if (!fonts) {
    std::fprintf(stderr, "pentoro: %s\n", font_error.c_str());
    return kCannotStart;
  }

  SessionOptions session;
  session.machine = options.machine;
  session.record = options.record;
  session.advisor = advisor_flags;
  if (options.headless) {
    HeadlessBackend backend(std::move(script), options.headless_options);
    SessionHooks hooks;
    hooks.start = [&backend](Platform&, Game& game) {
      backend.SetStateDumper([&game] { return game.DumpState(); });
    };
    hooks.end = [&backend](Platform& pc, const Game&, int status) {
      return backend.Finish(pc, status);
    };
    return RunSession(backend, *fonts, session, hooks);
  }

  if (options.terminal) {
    std::string reason;
    std::unique_ptr<Backend> terminal = OpenTerminalBackend(*options.terminal, reason);
    if (!terminal) {
      std::fprintf(stderr, "pentoro: %s\n", reason.c_str());
      return kUsageError;
    }
    const int status = RunSession(*terminal, *fonts, session);
    terminal.reset();  // the terminal as it was, before anything else is said
    // A signal that ended the game ends the program as that signal says, the terminal restored.
    RaiseStopSignal();
    return status;
  }

  // The window; in the web build, the page (its back end stands in for the window's).
  std::string reason;
  std::unique_ptr<Backend> window = OpenWindowBackend(reason);
  if (!window) {
    std::fprintf(stderr,
                 "Unsupported video adapter, exiting....\n"
                 "pentoro: no window could be opened (%s); pentoro --headless runs without "
                 "one (see pentoro --help)\n",
                 reason.c_str());
    return kCannotStart;
  }
  return RunSession(*window, *fonts, session);
}
