// The headless mode's public contract: flags, script tokens, snapshots, idle end, time limit,
// exit statuses, and bad input of every kind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Harness.h"
#include "game/GameState.h"
#include "platform/devices/Fonts.h"

namespace card = pentoro::card;

using scenario::ReadFile;
using scenario::Result;
using scenario::RunPentoro;

namespace {

// One refused run. `args` are the flags, `keys` is the script, and `names` is searched for as
// plain text anywhere in standard error, so a case passes whatever the rest of the message says.
struct BadInput {
  std::vector<std::string> args;
  std::string keys;
  std::string names;  // what the one-line message must mention
};

TEST(HeadlessContract, BadFlagsAndScriptsAreRefusedWithStatusTwo) {
  // A case breaks either a flag or the script. The position is the zero-based offset where the bad
  // token starts: in `12<wait>` the two digits take 0 and 1, so the message must say 2. An
  // unclosed `<Enter` is reported at its opening bracket.
  const BadInput cases[] = {
      {{"--bogus"}, "", "--bogus"},
      {{"--seed", "x1"}, "", "--seed"},
      {{"--seed", "-4"}, "", "--seed"},
      {{"--adapter", "vga"}, "", "--adapter"},
      {{"--clock", "90000"}, "", "--clock"},
      {{"--clock", "noon"}, "", "--clock"},
      {{"--date", "13-01-2020"}, "", "--date"},
      {{"--date", "1-1-2020"}, "", "--date"},
      {{"--idle"}, "", "--idle"},
      {{"--max-time", "-1"}, "", "--max-time"},
      {{"--headless=yes"}, "", "--headless"},
      {{}, "12<wait>", "position 2"},
      {{}, "<wait -1>", "position 0"},
      {{}, "<click 10>", "position 0"},
      {{}, "ab<click 700 10>", "position 2"},
      {{}, "<dice 1 7>", "position 0"},
      {{}, "<dice>", "position 0"},
      {{}, "<shot>", "position 0"},
      {{}, "x<Frobnicate>", "position 1"},
      {{}, "<Enter", "position 0"},
      {{}, "<Ctrl+1>", "position 0"},
      {{}, "<>", "position 0"},
  };
  for (const BadInput& c : cases) {
    const Result run = RunPentoro(c.keys, c.args);
    EXPECT_EQ(run.status, 2) << c.names;
    EXPECT_NE(run.stderr_text.find(c.names), std::string::npos) << run.stderr_text;
    // Exactly one newline means one complete line: a message without its line end fails, and so
    // does one followed by usage text.
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1)
        << run.stderr_text;
  }
}

TEST(HeadlessContract, HeadlessOnlyFlagsNeedHeadless) {
  // The command is put together by hand so that it carries no `--headless`. `popen` reads standard
  // output only, hence the `2>&1`.
  const std::string command = std::string(PENTORO_BINARY) + " --dump-text x.txt 2>&1";
  FILE* out = popen(command.c_str(), "r");
  char line[256] = {};
  ASSERT_TRUE(fgets(line, sizeof line, out));
  // `pclose` waits for the shell and returns a raw wait status, which `WEXITSTATUS` turns into the
  // exit code.
  EXPECT_EQ(WEXITSTATUS(pclose(out)), 2);
  EXPECT_NE(std::string(line).find("--dump-text needs --headless"), std::string::npos) << line;
}

TEST(HeadlessContract, SnapshotTokensShowTheScreenWhenTheGameWaits) {
  // A snapshot waits for a key read that finds nothing or a clock read, whichever is first.
  const Result run = RunPentoro("<text a.txt>1A<text b.txt>nn<state c.json><shot d.png>");
  ASSERT_EQ(run.status, 0);
  // Each snapshot sits between keys: `a.txt` is taken before the count is typed, `b.txt` after the
  // `1` and the `A`, when the name prompt already shows the first letter.
  const std::string a = ReadFile(run.File("a.txt")), b = ReadFile(run.File("b.txt"));
  EXPECT_NE(a.find("Number of players ?"), std::string::npos);
  EXPECT_NE(b.find(" Enter player 1 A "), std::string::npos);
  // No `<Enter>` has been sent, so the name is still the bare three letters. Compare the script
  // from standard input below, where the entered name is padded to six characters.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(run.File("c.json")))["ScoreCard"][1][card::Name], "Ann");
  EXPECT_EQ(scenario::ReadPng(run.File("d.png")).width, 640);
}

TEST(HeadlessContract, IdleEndAndTimeLimit) {
  const Result idle = RunPentoro("1", {"--idle", "7.5"});
  EXPECT_EQ(idle.status, 0);
  ASSERT_FALSE(idle.trace.empty());
  // A trace line starts with its time. `stod` reads that number and stops at the space, and the
  // next check takes what follows the first space.
  EXPECT_NEAR(std::stod(idle.trace.back()), 7.5, 0.01);
  EXPECT_EQ(idle.trace.back().substr(idle.trace.back().find(' ') + 1), "exit 0");

  // The wait would bring the `1` at 50 s, well past the 3 s limit, so the key is not delivered and
  // `PlayerCount` stays 0. Status 3 tells this end from the idle end's 0.
  const Result limited = RunPentoro("<wait 50>1", {"--max-time", "3"});
  EXPECT_EQ(limited.status, 3);
  EXPECT_NEAR(std::stod(limited.trace.back()), 3, 0.01);
  EXPECT_NE(limited.text.find("Number of players"), std::string::npos) << "outputs written";
  EXPECT_EQ(limited.state["PlayerCount"], 0);
}

TEST(HeadlessContract, WaitsCountFromThePreviousToken) {
  // The count prompt beeps at each bad key; each beep is traced at the time its key arrived.
  const Result run = RunPentoro("<wait 1>x<wait 2>x", {"--idle", "0.5"});
  std::vector<double> beeps;
  for (const std::string& line : run.trace)
    if (line.find(" tone ") != std::string::npos) beeps.push_back(std::stod(line));
  // The count must be right before the two elements are indexed. The second beep is due at 1 + 2 =
  // 3 s; waits counted from the start of the run would put it at 2 s.
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_NEAR(beeps[0], 1, 0.01);
  EXPECT_NEAR(beeps[1], 3, 0.01);
}

TEST(HeadlessContract, TrappedKeysUnderEveryLockStateNeverReachThePrompt) {
  // At the count prompt every key that reaches it beeps; trapped keys do not.
  const Result trapped = RunPentoro(
      "<F1><F2><F3><F4><F5><Alt+Space><CapsLock><Alt+Space><NumLock><Alt+Space>"
      "<CapsLock><Alt+Space>");
  // Alt+Space is sent four times. With both locks off at the start, it meets no lock, then
  // CapsLock, then both, then NumLock alone, because the second `<CapsLock>` switches that one off
  // again.
  EXPECT_TRUE(trapped.Events("tone").empty());
  // The counter-check: four keys that are not trapped give four beeps, so the silence above is not
  // simply a prompt that makes no sound.
  const Result untrapped = RunPentoro("<F6><F10><F12><Up>");
  EXPECT_EQ(untrapped.Events("tone 1000 2").size(), 4u);
}

TEST(HeadlessContract, ScriptFromStandardInput) {
  const testing_support::ScratchDir scratch("pentoro-stdin");
  const std::string templ = scratch.Path().string();
  const std::string dir = templ;
  const std::string command = "cd " + dir + " && printf '2Ann<Enter>' | " + PENTORO_BINARY +
                              " --headless --script - --dump-state s.json";
  // The shell reports the status of a pipeline's last command, here the program and not `printf`.
  // The raw value 0 means a normal exit with status 0.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir + "/s.json"))["ScoreCard"][1][card::Name], "Ann   ");
}

// A script read from a pipe that nobody closes: the run waits for its end, until stopped.
TEST(HeadlessContract, AStopSignalEndsTheWaitForTheScriptOnStandardInput) {
  const testing_support::ScratchDir scratch("pentoro-stdin");
  // The test keeps the write end open until the run has ended, so the reader gets four bytes and
  // then no end of file.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);  // the run has the read end only
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless", "--script", "-"};
  spec.dir = scratch.Path();
  // The read end is left without close-on-exec, unlike the write end. A `/dev/fd` path names a
  // descriptor of the process that opens it, so the number must be valid there.
  spec.stdin_path = "/dev/fd/" + std::to_string(fds[0]);
  spec.stderr_path = "stderr.txt";
  spec.time_limit_seconds = 30;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testing_support::StartProcess(spec);
  // Closed only after the start, since `stdin_path` refers to this descriptor.
  close(fds[0]);
  ASSERT_EQ(write(fds[1], "1Ann", 4), 4);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // reading, and waiting for more
  kill(pid, SIGTERM);
  const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
  // This must come after the wait. Closing the write end earlier would give the run its end of
  // file, and it could then finish without the signal having done anything.
  close(fds[1]);
  EXPECT_FALSE(ended.timed_out) << "the stop signal did not end the wait";
  // SIGTERM is 15, so the expected status is 143, the number a shell gives for a command ended by
  // that signal.
  EXPECT_EQ(ended.status, 128 + SIGTERM);
}

TEST(HeadlessContract, MidnightDoesNotStopTheClock) {
  // 86398 is 23:59:58, two seconds before the day's 86400 are full. A reminder after 5 s falls at
  // 00:00:03, where a plain subtraction of clock times would give a negative span. The 8 s wait
  // leaves room for it.
  const Result run = RunPentoro("<wait 8>", {"--clock", "86398", "--idle", "0.5"});
  EXPECT_EQ(run.Events("tone 1000 2").size(), 1u) << "the 5 s reminder crosses midnight";
}

TEST(BadFiles, OddHighScoreFilesAreReadAsTheyAre) {
  // 805 bytes: twenty times 40 and five over, so the length is not a whole number of 40-byte
  // steps.
  std::string odd(40 * 20 + 5, 'x');
  // The length 10 is given because the literal holds zero bytes, which would otherwise end it at
  // once: two zeros, six characters and two spaces.
  odd.replace(0, 10, std::string("\0\0-7-abc  ", 10));
  // The second name starts at byte 40, so byte 45 is its index 5, the one checked below.
  odd[45] = '\xFF';
  scenario::Options options;
  options.files = {{"pentoro.cnf", odd}};
  const Result run = RunPentoro(options);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text.find("Number of players ?"), std::string::npos);
  EXPECT_EQ(run.state["HighScoreName"][1].get<std::string>().substr(2, 8), "-7-abc  ");
  EXPECT_EQ(run.state["HighScoreName"][1].get<std::string>().substr(0, 2), std::string("\0\0", 2));
  // Only the first byte of the two-byte UTF-8 character is compared. Index 5 still fits because
  // the five characters before it are plain `x`, one byte each.
  EXPECT_EQ(run.state["HighScoreName"][2].get<std::string>()[5], "\u00a0"[0])
      << "code page 437 byte 255 is shown as a no-break space";
  EXPECT_EQ(ReadFile(run.File("pentoro.cnf")), odd) << "loading never writes";

  scenario::Options dir_options;
  dir_options.args = {};
  const Result with_dir = [&] {
    Result r;
    r.scratch = std::make_shared<testing_support::ScratchDir>("pentoro-dir");
    const std::string templ = r.scratch->Path().string();
    // A directory stands where the high-score file belongs, so the name exists but cannot be read
    // as a file. The run must mention it on standard error and still reach the first prompt.
    std::filesystem::create_directory(std::string(templ) + "/pentoro.cnf");
    const std::string command = std::string("cd ") + templ + " && " + PENTORO_BINARY +
                                " --headless --dump-text t.txt 2> e.txt";
    r.status = WEXITSTATUS(std::system(command.c_str()));
    r.dir = templ;
    r.text = ReadFile(r.dir / "t.txt");
    r.stderr_text = ReadFile(r.dir / "e.txt");
    return r;
  }();
  EXPECT_EQ(with_dir.status, 0);
  EXPECT_NE(with_dir.stderr_text.find("pentoro.cnf"), std::string::npos);
  EXPECT_NE(with_dir.text.find("Number of players ?"), std::string::npos);
}

// A file named by PENTORO_FONT_ROM that is missing or not a font ROM is named as such, with the
// way back to the package's image; installing the package would not help.
TEST(BadFiles, MissingOrWrongFontRomInTheSettingIsSaidSo) {
  const testing_support::ScratchDir scratch("pentoro-font");
  const std::string templ = scratch.Path().string();
  const std::string zeros = std::string(templ) + "/zeros.bin";
  {
    // The inner block closes the stream, so all 40000 bytes are in the file before a run reads it.
    // The size is far below the 1 MiB bound tested further down, so the refusal comes from the
    // content.
    std::ofstream out(zeros, std::ios::binary);
    out << std::string(40000, '\0');
  }
  const std::pair<std::string, std::string> cases[] = {
      {templ + "/missing.bin", "No such file or directory"},
      {zeros, "so it is not a font ROM"},
  };
  for (const auto& [rom, said] : cases) {
    // The order of redirections matters: standard error first goes to the pipe, then standard
    // output to `/dev/null`. The other way round both would be discarded.
    const std::string command =
        "PENTORO_FONT_ROM=" + rom + " " + PENTORO_BINARY + " --headless 2>&1 >/dev/null";
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    for (char buf[256]; fgets(buf, sizeof buf, out);) text += buf;
    EXPECT_EQ(WEXITSTATUS(pclose(out)), 1) << rom;
    EXPECT_NE(text.find(rom), std::string::npos) << text;
    EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_NE(text.find("PENTORO_FONT_ROM"), std::string::npos) << text;
    EXPECT_NE(text.find(pentoro::kDefaultFontRom), std::string::npos) << text;
    EXPECT_EQ(text.find("install the Debian package"), std::string::npos) << text;
  }
}

// Runs `command` through the shell; its exit status and what it wrote on standard error.
std::pair<int, std::string> Shell(const std::string& command) {
  // Added to a pipeline, the redirections apply to its last command only, so what `head` may print
  // is not counted as the program's message.
  FILE* out = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  std::string text;
  for (char buf[256]; fgets(buf, sizeof buf, out);) text += buf;
  const int raw = pclose(out);
  // A shell ended by a signal has no exit status. The -1 matches none of the expected values, so
  // such a case fails.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

// Writes to `/dev/full` fail with "no space left" although opening it succeeds. Not every system
// has this device, so its cases are added only where it exists.
bool IsFullDevice() {
  struct stat st {};
  return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(BadFiles, ScriptsAndFontRomsAreReadWithinBounds) {
  const testing_support::ScratchDir scratch("pentoro-bounds");
  const std::string templ = scratch.Path().string();
  const std::string dir = templ, big = dir + "/big", two_mib = dir + "/two-mib";
  std::filesystem::create_directory(dir + "/folder");
  // The temporary stream is closed at the end of the statement, so the script is written before
  // `resize_file` extends the file with zeros. 16 MiB plus one byte is 16777217, the same count
  // `head` sends below. The valid beginning shows that size alone is enough for refusal.
  std::ofstream(big, std::ios::binary) << "1Ann<Enter>";
  std::filesystem::resize_file(big, (16u << 20) + 1);
  std::ofstream(two_mib, std::ios::binary) << "x";
  std::filesystem::resize_file(two_mib, 2u << 20);
  const std::string binary = std::string("'") + PENTORO_BINARY + "' --headless";
  struct Case {
    std::string command;
    int status;
    std::string names;
  } const cases[] = {
      {binary + " --script " + dir + "/folder", 2, "not a regular file"},
      {binary + " --script /dev/zero", 2, "not a regular file"},
      {binary + " --script " + big, 2, "16 MiB"},
      {"head -c 16777217 /dev/zero | " + binary + " --script -", 2, "16 MiB"},
      {"PENTORO_FONT_ROM=" + dir + "/folder " + binary, 1, "not a regular file"},
      {"PENTORO_FONT_ROM=/dev/zero " + binary, 1, "not a regular file"},
      {"PENTORO_FONT_ROM=" + two_mib + " " + binary, 1, "1 MiB"},
  };
  for (const Case& c : cases) {
    const auto [status, text] = Shell(c.command);
    EXPECT_EQ(status, c.status) << c.command;
    EXPECT_NE(text.find(c.names), std::string::npos) << c.command << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

TEST(HeadlessContract, ImpossibleDatesOddNumbersAndControlBytesAreRefused) {
  // Many of these numbers are ones the C library's parsers would take: hexadecimal, exponents,
  // `inf`, a leading plus. 2023 has no 29 February, and 1000001 and 86401 are each one above the
  // largest accepted value. The script with a zero byte needs its length, 10, spelled out.
  const BadInput cases[] = {
      {{"--date", "02-30-2024"}, "", "--date"},  {{"--date", "02-29-2023"}, "", "--date"},
      {{"--date", "04-31-2024"}, "", "--date"},  {{"--date", "01-01-0000"}, "", "--date"},
      {{"--clock", "0x10"}, "", "--clock"},      {{"--idle", "1e3"}, "", "--idle"},
      {{"--max-time", "inf"}, "", "--max-time"}, {{"--max-time", "1000001"}, "", "--max-time"},
      {{"--max-time", "+5"}, "", "--max-time"},  {{"--seed", "0x10"}, "", "--seed"},
      {{}, "<wait 0x2>", "position 0"},          {{}, "<wait 1e2>", "position 0"},
      {{}, "12<wait 86401>", "position 2"},      {{}, "<click 0x1 5>", "position 0"},
      {{}, "a<shot x\x01y.png>", "position 1"},  {{}, std::string("<text a\0b>", 10), "position 0"},
      {{}, "<state \x7f>", "position 0"},        {{}, "<text out\x1b[2J.txt>", "position 0"},
  };
  for (const BadInput& c : cases) {
    const Result run = RunPentoro(c.keys, c.args);
    EXPECT_EQ(run.status, 2) << c.names << " " << c.keys;
    EXPECT_NE(run.stderr_text.find(c.names), std::string::npos) << run.stderr_text;
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1)
        << run.stderr_text;
    // A raw escape byte would let a script's text act on the terminal: `ESC [2J` clears the
    // screen.
    EXPECT_EQ(run.stderr_text.find('\x1b'), std::string::npos) << "control bytes are escaped";
  }
  // What is allowed at the edges.
  EXPECT_EQ(RunPentoro("", {"--date", "02-29-2024", "--idle", "0.1"}).status, 0);
  EXPECT_EQ(RunPentoro("<wait 1>", {"--max-time", "1000000", "--idle", "0.1"}).status, 0);
  // Status 3, not 2, shows that a wait of a full day is accepted as a token and that the run was
  // then ended by its limit.
  EXPECT_EQ(RunPentoro("<wait 86400>", {"--max-time", "1.5"}).status, 3);

  // An offending value is quoted by its first 60 characters at most.
  const std::string long_value(200, 'v');
  for (const Result& run :
       {RunPentoro("", {"--adapter", long_value}), RunPentoro("<" + long_value + ">"),
        RunPentoro("", {"--" + long_value})}) {
    EXPECT_EQ(run.status, 2);
    // The 60 characters include the value's own prefix: `--` leaves 58 of the letters, `<` leaves
    // 59, and the bare adapter name has all 60. So 58 followed by dots fits all three, and 61 in a
    // row must not occur in any.
    EXPECT_NE(run.stderr_text.find(std::string(58, 'v') + "..."), std::string::npos)
        << run.stderr_text;
    EXPECT_EQ(run.stderr_text.find(std::string(61, 'v')), std::string::npos) << run.stderr_text;
  }
}

TEST(HeadlessContract, AnOutputThatCannotBeWrittenWholeEndsWithStatusFour) {
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    std::string path;
  };
  std::vector<Case> cases = {
      {{"--dump-text", "no/such/dir/t.txt"}, "", "no/such/dir/t.txt"},
      {{"--dump-state", "no/such/dir/s.json"}, "", "no/such/dir/s.json"},
      {{"--screenshot", "no/such/dir/s.png"}, "", "no/such/dir/s.png"},
      {{"--trace", "no/such/dir/t.trace"}, "", "no/such/dir/t.trace"},
      {{}, "<text no/such/dir/t.txt>", "no/such/dir/t.txt"},
      {{}, "<state no/such/dir/s.json>", "no/such/dir/s.json"},
      {{}, "<shot no/such/dir/s.png>", "no/such/dir/s.png"},
  };
  // A device that takes no byte: opened fine, written not at all.
  if (IsFullDevice()) {
    for (const char* flag : {"--dump-text", "--dump-state", "--screenshot", "--trace", "--record"})
      cases.push_back({{flag, "/dev/full"}, "", "/dev/full"});
    cases.push_back({{}, "<text /dev/full>", "/dev/full"});
  }
  // A FIFO that no program reads: refused at once, where opening it would wait for a reader.
  const testing_support::ScratchDir fifos("pentoro-fifo-outputs");
  const std::string fifo = fifos / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* flag : {"--dump-text", "--dump-state", "--screenshot", "--trace"})
    cases.push_back({{flag, fifo}, "", fifo});
  cases.push_back({{}, "<shot " + fifo + ">", fifo});
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--idle", "0.1"});
    // The added `1` answers the count prompt after any failed snapshot, so `Enter player 1` in the
    // text shows that the run went on. The short idle time then ends it.
    const Result run = RunPentoro(c.keys + "1", args);
    const std::string what = c.args.empty() ? c.keys : c.args[0] + " " + c.args[1];
    EXPECT_EQ(run.status, 4) << what;
    EXPECT_NE(run.stderr_text.find("cannot write"), std::string::npos) << what;
    EXPECT_NE(run.stderr_text.find(c.path), std::string::npos) << what << ": " << run.stderr_text;
    // An output can be checked only when it is not the one sent to the bad path. Snapshot cases
    // have no flags of their own, so both this check and the trace check apply to them.
    if (c.args.empty() || c.args[0] != "--dump-text") {
      EXPECT_NE(run.text.find("Enter player 1"), std::string::npos)
          << what << ": the other outputs are written";
    }
    if (c.args.empty() || c.args[0] != "--trace") {
      ASSERT_FALSE(run.trace.empty()) << what;
      // The time and the space after it take the first six characters of the line.
      EXPECT_EQ(run.trace.back().substr(6), "exit 4") << what;
    }
  }
  // The time limit's status stays what it says.
  const Result limited = RunPentoro("<wait 50>", {"--max-time", "1", "--dump-text", "no/such/t"});
  // Both things go wrong here, the limit and the unwritable dump. Status 3 wins over 4, and the
  // failed path is still named on standard error.
  EXPECT_EQ(limited.status, 3);
  EXPECT_NE(limited.stderr_text.find("no/such/t"), std::string::npos);
}

}  // namespace

// A run's directory lives as long as its last result: a passing test leaves nothing in the
// temporary folder.
TEST(Harness, ARunsDirectoryGoesWithItsLastResult) {
  // A plain path does not keep the directory alive, so it can still be asked about after both
  // results are gone.
  std::filesystem::path dir;
  {
    Result copy;
    {
      const Result run = RunPentoro("", {"--idle", "0.1"});
      dir = run.dir;
      ASSERT_TRUE(std::filesystem::exists(dir / "out.txt"));
      // `run` ends with the inner block and `copy` with the outer one, so the two checks that
      // follow see one result left, then none.
      copy = run;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "out.txt")) << "the copy keeps it";
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}
