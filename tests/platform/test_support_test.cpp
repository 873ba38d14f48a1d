// The test support library itself: the runner's time limit, variables and streams, and the
// scratch directory's removal.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/Utf8.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessSpec;
using testing_support::RunProcess;
using testing_support::ScratchDir;

// The child would sleep for 30 seconds, so only the limit of 1 second can end it early. It dies by
// SIGALRM and so has no exit code, which the runner reports as status -1.
TEST(TestSupportProcess, AChildPastItsTimeLimitIsEndedAndSaysSo) {
  ProcessSpec spec;
  spec.argv = {"/bin/sleep", "30"};
  spec.time_limit_seconds = 1;
  const auto ended = RunProcess(spec);
  EXPECT_TRUE(ended.timed_out);
  EXPECT_EQ(ended.signal, SIGALRM);
  EXPECT_EQ(ended.status, -1);
  // Leaves a slow machine ample time past the 1 second limit, yet stays under the 30 the child
  // asked for.
  EXPECT_LT(ended.wall_seconds, 20);
}

TEST(TestSupportProcess, RunsInItsDirectoryWithItsVariablesAndStreams) {
  const ScratchDir dir("support-test");
  testing_support::WriteFile(dir.Path() / "in.txt", "typed\n");
  ProcessSpec spec;
  spec.argv = {"/bin/sh", "-c",
               "read line; echo \"$line $PENTORO_X $(pwd)\"; echo oops >&2; exit 3"};
  spec.dir = dir.Path();
  spec.env = {{"PENTORO_X", "set"}};
  // The stream names are relative and count from spec.dir: in.txt was written there, and both
  // outputs are read back from there.
  spec.stdin_path = "in.txt";
  spec.stdout_path = "out.txt";
  spec.stderr_path = "err.txt";
  const auto ended = RunProcess(spec);
  EXPECT_EQ(ended.status, 3);
  EXPECT_FALSE(ended.timed_out);
  // The shell's pwd may print the path with symbolic links resolved, so the expected path goes
  // through canonical.
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "out.txt"),
            "typed set " + fs::canonical(dir.Path()).string() + "\n");
  EXPECT_EQ(testing_support::ReadFile(dir.Path() / "err.txt"), "oops\n");
}

TEST(TestSupportScratchDir, APassingTestLeavesNothingBehind) {
  fs::path path;
  {
    // The inner block ends the directory's life before the last check; path is a copy that
    // outlives it.
    const ScratchDir dir("support-test");
    path = dir.Path();
    fs::create_directories(path / "sub");
    testing_support::WriteFile(path / "sub" / "file", "x");
    EXPECT_EQ(path.filename().string().rfind("support-test-", 0), 0u);
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST(TestSupportUtf8, CellsAreCharactersWhateverTheirLength) {
  EXPECT_EQ(testing_support::Utf8Cells("a\xc3\xa9\xe2\x94\x80\xf0\x9f\x8e\xb2"),
            (std::vector<std::string>{"a", "\xc3\xa9", "\xe2\x94\x80", "\xf0\x9f\x8e\xb2"}));
  // The literal is split because a hex escape would swallow the a and b after it as further
  // digits. Cells 1 to 3, counted from 0, are bytes 3 to 7 here.
  EXPECT_EQ(testing_support::Utf8Slice("\xe2\x94\x80"
                                       "ab\xe2\x94\x80"
                                       "c",
                                       1, 3),
            "ab\xe2\x94\x80");
  EXPECT_EQ(testing_support::Utf8Slice("ab", 1, 5), "b");
}

}  // namespace
