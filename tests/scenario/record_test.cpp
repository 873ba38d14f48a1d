// --record: a scripted game recorded headless replays, from the recording alone, to the same
// game, and does so every time. The recording never takes the high-score file's place, and a
// FIFO or pipe that nobody reads never holds the run up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "Harness.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

using scenario::ReadFile;
using scenario::Result;
using scenario::RunPentoro;

namespace {

const std::vector<std::string> kMachine = {"--seed", "5", "--date", "01-02-2024"};
// The replays start the random source elsewhere: every face must come from the recording.
const std::vector<std::string> kReplayMachine = {"--seed", "77", "--date", "01-02-2024"};

std::vector<std::string> With(std::vector<std::string> args) {
  args.insert(args.begin(), kMachine.begin(), kMachine.end());
  return args;
}

// The state without the members that only follow the real clock: the end time of the last
// pause, and the computer's remark, drawn from the random source that the clock is mixed
// into at every draw (a recording fixes the faces, not the generator).
nlohmann::json WithoutClock(nlohmann::json state) {
  state.erase("WaitUntil");
  state.erase("PcRemark");
  return state;
}

class RecordTest : public ::testing::Test {
 protected:
  // The command interpreter for real, so that the keys typed into it are recorded too.
  void SetUp() override { setenv("COMSPEC", "/bin/sh", 1); }
  void TearDown() override { unsetenv("COMSPEC"); }
};

TEST_F(RecordTest, ARecordedGameReplaysToTheSameState) {
  // Two players and the computer: a five of a kind with its banner, a score undone, clicks on
  // the roll button and on a die, F2 twice, a visit to the command interpreter, and a turn of
  // the computer's whose faces come from the random source.
  const std::string script =
      "2Ann<Enter>Bob<Enter>y<wait 1.5>"
      "<dice 6 6 6 6 6>R<wait 4>SPU<wait 0.3>SPN"
      "<dice 1 2 3 4 5><click 50 300><wait 0.7><dice 6><click 230 255><F2><wait 0.2>RSCN"
      "<wait 20><Alt+Space>exit<Enter><wait 1><dice 2 2 3 3 3>R<F2>STN";
  const Result original = RunPentoro(script, With({"--record", "game.rec"}));
  ASSERT_EQ(original.status, 0) << original.stderr_text;
  EXPECT_EQ(original.Events("shell /bin/sh").size(), 1u);
  EXPECT_EQ(original.state["RoundNumber"], 2);
  const std::string recording = ReadFile(original.File("game.rec"));
  for (const char* token : {"<dice 6 6 6 6 6><wait 1.501>R<wait 4>SPU", "<click 50 300>",
                            "<dice 6><wait 0.", "<click 230 255>", "<F2>", "<Alt+Space>",
                            "exit<Enter>", "<dice 2 2 3 3 3>", "STN<wait 2.00"})
    EXPECT_NE(recording.find(token), std::string::npos) << token << " in\n" << recording;
  // The faces of the computer's turn, which began with Bob's N, are in the recording.
  EXPECT_GT(recording.find("<dice 2 2 3 3 3>"), recording.find("RSC<dice"));

  const Result first = RunPentoro(recording, kReplayMachine);
  const Result second = RunPentoro(recording, kReplayMachine);
  ASSERT_EQ(first.status, 0) << first.stderr_text;
  EXPECT_EQ(first.state, second.state);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(first.Events("shell /bin/sh").size(), 1u);
  EXPECT_EQ(WithoutClock(first.state), WithoutClock(original.state));
}

TEST_F(RecordTest, AnUnwritableRecordingIsRefusedBeforeTheGameStarts) {
  const Result run = RunPentoro("1Ann<Enter>n", With({"--record", "no/such/dir/game.rec"}));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderr_text.find("--record"), std::string::npos) << run.stderr_text;
  EXPECT_TRUE(run.state.is_null()) << "the game ran";
}

// The command the recorder prints replays the game with --replay, to the same state.
TEST_F(RecordTest, ThePrintedReplayCommandReplaysTheGame) {
  const std::string script =
      "1Ann<Enter>n<dice 6 6 6 6 5>R<wait 1>5<dice 6>RS6N<dice 1 2 3 4 6>RSSN";
  const Result original = RunPentoro(script, With({"--record", "game.rec"}));
  ASSERT_EQ(original.status, 0) << original.stderr_text;
  EXPECT_NE(original.stderr_text.find("(replay: pentoro --headless --replay --date 01-02-2024 "
                                      "--script game.rec)"),
            std::string::npos)
      << original.stderr_text;
  std::vector<std::string> replay_flags = kReplayMachine;
  replay_flags.push_back("--replay");
  const Result replay = RunPentoro(ReadFile(original.File("game.rec")), replay_flags);
  ASSERT_EQ(replay.status, 0) << replay.stderr_text;
  EXPECT_EQ(WithoutClock(replay.state), WithoutClock(original.state));
}

// With --replay the keys a recording typed into the command interpreter run no command: the
// game says it cannot load one, as when none can be started, and goes on.
TEST_F(RecordTest, AReplayStartsNoCommandInterpreter) {
  const std::string keys = "1Ann<Enter>n<Alt+Space>touch<Space>ran<Enter>exit<Enter>";
  const Result trusted = RunPentoro(keys);
  ASSERT_EQ(trusted.status, 0) << trusted.stderr_text;
  EXPECT_TRUE(std::filesystem::exists(trusted.File("ran"))) << "a script given by hand runs it";

  const Result replay = RunPentoro(keys, {"--replay"});
  EXPECT_EQ(replay.status, 0) << replay.stderr_text;
  EXPECT_FALSE(std::filesystem::exists(replay.File("ran")));
  EXPECT_TRUE(replay.Events("shell").empty());
  const Result waiting = RunPentoro("1Ann<Enter>n<Alt+Space>", {"--replay"});
  EXPECT_EQ(waiting.Row(1).substr(0, 40), "Cannot load command.com, hit any key....");
  EXPECT_TRUE(waiting.Events("shell").empty());
}

// A replay writes no file but those its flags name: a snapshot token is a script error.
TEST_F(RecordTest, AReplayRefusesSnapshotTokens) {
  for (const char* token : {"<shot a.png>", "<text a.txt>", "<state a.json>"}) {
    const Result run = RunPentoro(std::string("1Ann<Enter>n") + token, {"--replay"});
    EXPECT_EQ(run.status, 2) << token;
    EXPECT_NE(run.stderr_text.find("script error at position 12"), std::string::npos)
        << run.stderr_text;
    EXPECT_TRUE(run.state.is_null()) << token << ": the game ran";
    for (const char* file : {"a.png", "a.txt", "a.json"})
      EXPECT_FALSE(std::filesystem::exists(run.File(file))) << token;
  }
}

// A recording that reaches the file size limit (ulimit -f) is an output that could not be
// written whole: said on standard error, status 4, and the game played to its end.
TEST_F(RecordTest, ARecordingCutShortByTheFileSizeLimitEndsWithStatusFour) {
  testing_support::ScratchDir scratch("pentoro-record-limit");
  std::string keys;
  // 17 bytes each in the recording: past the limit, 8 or 16 KiB as the shell counts it, which
  // the state dump stays under.
  for (int i = 0; i < 1500; ++i) keys += "<PgDn>";
  testing_support::WriteFile(scratch.Path() / "script.txt", keys + "1Ann<Enter>n");
  testing_support::ProcessSpec spec;
  spec.argv = {"/bin/sh",
               "-c",
               "ulimit -f 16 && exec \"$0\" \"$@\"",
               PENTORO_BINARY,
               "--headless",
               "--seed",
               "1",
               "--script",
               "script.txt",
               "--record",
               "game.rec",
               "--dump-state",
               "/dev/stdout"};
  spec.dir = scratch.Path();
  spec.stdout_path = "state.json";
  spec.stderr_path = "stderr.txt";
  const testing_support::ProcessResult ended = testing_support::RunProcess(spec);
  const std::string stderr_text = ReadFile(scratch.Path() / "stderr.txt");
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.status, 4) << stderr_text;
  EXPECT_NE(stderr_text.find("cannot write the recording game.rec (File too large)"),
            std::string::npos)
      << stderr_text;
  const std::string recording = ReadFile(scratch.Path() / "game.rec");
  EXPECT_TRUE(recording.starts_with("<PgDn><PgDn>")) << recording;
  EXPECT_LT(recording.size(), 1500u * 17u);
  // The game went on past the failed write: the player was set up.
  EXPECT_NE(ReadFile(scratch.Path() / "state.json").find("\"Ann"), std::string::npos);
  EXPECT_EQ(stderr_text.find("/dev/stdout"), std::string::npos) << stderr_text;
}

namespace fs = std::filesystem;

struct DirRun {
  testing_support::ProcessResult ended;
  std::string stderr_text;
};

// The game headless in `dir` with `args` after the machine's flags, ended after `seconds`.
DirRun RunIn(const fs::path& dir, std::vector<std::string> args, double seconds = 30) {
  testing_support::ProcessSpec spec;
  spec.argv = {PENTORO_BINARY, "--headless", "--idle", "0.5"};
  spec.argv.insert(spec.argv.end(), kMachine.begin(), kMachine.end());
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.dir = dir;
  spec.stderr_path = "stderr.txt";
  spec.time_limit_seconds = seconds;
  DirRun run;
  run.ended = testing_support::RunProcess(spec);
  run.stderr_text = ReadFile(dir / "stderr.txt");
  return run;
}

TEST_F(RecordTest, TheHighScoreFileIsNeverTheRecording) {
  const std::string kScores(800, '9');
  const auto scores = [&](const fs::path& d) {
    testing_support::WriteFile(d / "pentoro.cnf", kScores);
  };
  const struct {
    const char* record;
    std::function<void(const fs::path&)> make;  // what the directory holds before the run
  } cases[] = {
      {"pentoro.cnf", [](const fs::path&) {}},
      {"./pentoro.cnf", scores},
      {"sub/../pentoro.cnf",
       [&](const fs::path& d) {
         scores(d);
         fs::create_directory(d / "sub");
       }},
      {"hard-link",
       [&](const fs::path& d) {
         scores(d);
         fs::create_hard_link(d / "pentoro.cnf", d / "hard-link");
       }},
      {"symbolic-link",
       [&](const fs::path& d) {
         scores(d);
         fs::create_symlink("pentoro.cnf", d / "symbolic-link");
       }},
      {"dangling-link",
       [](const fs::path& d) { fs::create_symlink("pentoro.cnf", d / "dangling-link"); }},
      // The game creates the target of a dangling pentoro.cnf.
      {"target", [](const fs::path& d) { fs::create_symlink("target", d / "pentoro.cnf"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    testing_support::ScratchDir dir("pentoro-record-scores");
    c.make(dir.Path());
    const bool had_scores = fs::exists(dir.Path() / "pentoro.cnf");
    const DirRun run = RunIn(dir.Path(), {"--keys", "1Ann<Enter>n", "--record", c.record});
    EXPECT_EQ(run.ended.status, 2) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("flag --record"), std::string::npos) << run.stderr_text;
    EXPECT_NE(run.stderr_text.find("high-score file"), std::string::npos) << run.stderr_text;
    EXPECT_EQ(ReadFile(dir.Path() / "pentoro.cnf"), had_scores ? kScores : "");
  }
  testing_support::ScratchDir dir("pentoro-record-scores");
  scores(dir.Path());
  EXPECT_EQ(RunIn(dir.Path(), {"--keys", "1Ann<Enter>n", "--record", "game.rec"}).ended.status, 0)
      << "another file is recorded to";
}

// Opening a FIFO for writing waits for a reader: a FIFO nobody reads is refused at once.
TEST_F(RecordTest, AFifoThatNobodyReadsIsRefused) {
  testing_support::ScratchDir dir("pentoro-record-fifo");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const DirRun run = RunIn(dir.Path(), {"--keys", "1Ann<Enter>n", "--record", "fifo"});
  EXPECT_FALSE(run.ended.timed_out) << "the open waited for a reader";
  EXPECT_EQ(run.ended.status, 2) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find("flag --record"), std::string::npos) << run.stderr_text;
}

// A FIFO read by a program that has stopped reading: once the pipe is full the recording waits
// for it, and a stop signal still ends the run as it ends any other.
TEST_F(RecordTest, AStopSignalEndsTheWaitOnAFullPipe) {
  std::string keys;
  for (int i = 0; i < 3000; ++i) keys += "x<wait 0.1>";
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    testing_support::ScratchDir dir("pentoro-record-full");
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);  // the smallest pipe: a few hundred keys fill it

    testing_support::ProcessSpec spec;
    spec.argv = {PENTORO_BINARY, "--headless", "--keys", keys,
                 "--record",     "fifo",       "--idle", "1000"};
    spec.dir = dir.Path();
    spec.stderr_path = "stderr.txt";
    spec.time_limit_seconds = 30;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = testing_support::StartProcess(spec);
    // Full (a write of a segment no longer fits), and the game goes on no further.
    const auto held = [reader] {
      int n = 0;
      return ioctl(reader, FIONREAD, &n) == 0 ? n : 0;
    };
    int before = -1;
    for (int i = 0; i < 200 && !(held() > 4096 - 64 && held() == before); ++i) {
      before = held();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GT(held(), 4096 - 64) << "the pipe never filled";
    kill(pid, signal_number);
    const testing_support::ProcessResult ended = testing_support::WaitProcess(pid, start);
    close(reader);
    EXPECT_FALSE(ended.timed_out) << "the stop signal did not end the wait";
    EXPECT_EQ(ended.status, 128 + signal_number) << ReadFile(dir / "stderr.txt");
  }
}

}  // namespace
