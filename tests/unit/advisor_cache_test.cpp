// The value table's cache file: loaded when whole, solved again and rewritten when missing,
// short or damaged, and never seen half written by a reader while writers race.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "advisor/TableCache.h"
#include "support/ScratchDir.h"

namespace {

using namespace pentoro::advisor;
namespace fs = std::filesystem;

// gtest builds a new fixture for each test, so every test starts with its own scratch folder, no
// table file and a solve count of 0.
class AdvisorCache : public ::testing::Test {
 protected:
  // A table with a recognisable value in every slot, and a stand-in solver counting calls.
  static ValueTable Patterned(float shift) {
    ValueTable table(Rules::kStandard);
    // The pattern repeats every 1000 slots: with a shift of 0.5, slot 1234 holds 234.5.
    for (std::size_t i = 0; i < table.Size(); ++i)
      table.Values()[i] = shift + static_cast<float>(i % 1000);
    // The optimum moves with the shift, so it tells which table came back: 254.5877 for a file
    // saved with shift 0, 255.0877 for the solver's 0.5.
    table.SetOptimum(254.5877 + shift);
    return table;
  }
  ValueTable Load(std::string& note) {
    // The lambda runs only when the cache decides to solve, so `solved_` tells a loaded table from
    // a solved one even where their values are equal.
    return LoadOrSolve(Rules::kStandard, path_, &note, [this] {
      ++solved_;
      return Patterned(0.5f);
    });
  }
  testing_support::ScratchDir scratch_{"pentoro-cache-test"};
  // Initialised from `scratch_` and used in turn by `path_`, so these three must stay declared in
  // this order.
  const fs::path dir_ = scratch_.Path();
  // In a folder that does not exist yet.
  const std::string path_ = (dir_ / "sub" / "advisor-standard.table").string();
  int solved_ = 0;
};

TEST_F(AdvisorCache, MissingFileIsSolvedAndWrittenThenLoaded) {
  std::string note;
  // Exact comparison works because 0.5 has no rounding error as a float and Patterned adds the
  // same two numbers.
  EXPECT_EQ(Load(note).Optimum(), 254.5877 + 0.5f);
  EXPECT_EQ(solved_, 1);
  EXPECT_NE(note.find("solved"), std::string::npos) << note;
  ASSERT_TRUE(fs::exists(path_));
  const ValueTable again = Load(note);
  EXPECT_EQ(solved_, 1) << "the second run loads the file";
  // The same string still held the "solved" note of the first call, so a load must clear it and
  // not just leave it alone.
  EXPECT_EQ(note, "");
  EXPECT_EQ(again.Values(), Patterned(0.5f).Values());
  // No temporary files are left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()),
                          fs::directory_iterator()),
            1);
}

TEST_F(AdvisorCache, DamagedFilesAreSolvedAgain) {
  std::string note, error;
  ASSERT_TRUE(SaveTable(Patterned(0), path_, error)) << error;
  const auto size = fs::file_size(path_);
  struct Damage {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and get the path
    // and the whole file's size as arguments.
    void (*apply)(const std::string& path, std::uintmax_t size);
  };
  const Damage damages[] = {
      {"truncated", [](const std::string& p, std::uintmax_t s) { fs::resize_file(p, s - 4); }},
      {"empty", [](const std::string& p, std::uintmax_t) { fs::resize_file(p, 0); }},
      {"one value flipped",
       [](const std::string& p, std::uintmax_t s) {
         // Opening with both in and out keeps the content; out alone would cut the file to nothing
         // before the byte is written.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(s / 2));
         // One byte is overwritten in place, so the length stays right and only a check of the
         // content can notice.
         f.put('\x7f');
       }},
      {"header changed",
       [](const std::string& p, std::uintmax_t) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(9);
         f.put('\x55');
       }},
      {"longer", [](const std::string& p, std::uintmax_t s) { fs::resize_file(p, s + 1); }},
  };
  for (const Damage& d : damages) {
    // Each case starts from a whole file with shift 0, replacing the solver's table that the case
    // before left there.
    ASSERT_TRUE(SaveTable(Patterned(0), path_, error)) << error;
    d.apply(path_, size);
    // The count runs on through the cases, so each one is checked for exactly one more solve.
    const int before = solved_;
    const ValueTable table = Load(note);
    EXPECT_EQ(solved_, before + 1) << d.what;
    // 255.0877 can only come from the solver; a damaged file taken as good would give the saved
    // 254.5877.
    EXPECT_EQ(table.Optimum(), 254.5877 + 0.5f) << d.what;
    // ... and the file was rewritten whole.
    EXPECT_TRUE(LoadTable(path_, Rules::kStandard, error)) << d.what << ": " << error;
  }
  // A table of other rules is not taken for this one.
  EXPECT_FALSE(LoadTable(path_, Rules::kGame, error));
}

// Opening a FIFO for reading waits for a writer; the cache must not.
TEST_F(AdvisorCache, AFifoInItsPlaceIsSolvedAgainWithoutWaiting) {
  // mkfifo makes no parent folders, and `sub` does not exist yet.
  fs::create_directories(fs::path(path_).parent_path());
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
  std::string note;
  // The load runs on its own thread so that a blocked open shows up as a timeout here and does not
  // hang the whole test run.
  std::future<ValueTable> load = std::async(std::launch::async, [&] { return Load(note); });
  const bool waited = load.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  // A writer opening the FIFO releases the blocked reader, and closing it gives end of file.
  // Without this get() would wait forever. O_NONBLOCK makes the open fail, not wait, if no reader
  // is there.
  if (waited) ::close(::open(path_.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
  EXPECT_FALSE(waited) << "the load waited for a program to write the FIFO";
  // get() also waits for the other thread to finish, so `solved_` and `note` can be read after it
  // without a lock.
  EXPECT_EQ(load.get().Optimum(), 254.5877 + 0.5f);
  EXPECT_EQ(solved_, 1);
  EXPECT_NE(note.find("not a regular file"), std::string::npos) << note;
  EXPECT_TRUE(fs::is_regular_file(path_)) << "the table took the FIFO's place";
}

TEST_F(AdvisorCache, RacingWritersNeverShowAHalfFile) {
  std::string error;
  // The file must exist before the reader starts, or its first load could fail merely because
  // nothing was saved yet.
  ASSERT_TRUE(SaveTable(Patterned(0), path_, error)) << error;
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 8; ++i) {
        std::string e;
        EXPECT_TRUE(SaveTable(Patterned(static_cast<float>(w + 1)), path_, e)) << e;
      }
    });
  // A plain int will do: only the reader thread changes it, and it is read here after the join.
  int loads = 0;
  std::thread reader([&] {
    while (!stop) {
      std::string why;
      const std::optional<ValueTable> t = LoadTable(path_, Rules::kStandard, why);
      // Each load must succeed whichever of the writers' tables it meets, so the values themselves
      // are not compared.
      EXPECT_TRUE(t) << why;
      ++loads;
    }
  });
  // The writers are joined before `stop` is set, so the reader keeps loading for as long as any
  // save can be under way.
  for (std::thread& t : writers) t.join();
  stop = true;
  reader.join();
  EXPECT_GT(loads, 0);
  EXPECT_TRUE(LoadTable(path_, Rules::kStandard, error)) << error;
}

TEST_F(AdvisorCache, TemporaryFilesOfKilledWritersAreRemovedAtTheNextSave) {
  // A writer killed before its rename left its temporary file, named with its process id.
  const pid_t dead = ::fork();
  // _exit skips the exit handlers and the flushing of buffers copied from the test program. Once
  // waited for, the id belongs to no running process.
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  fs::create_directories(fs::path(path_).parent_path());
  const auto write = [](const std::string& path) { std::ofstream(path) << std::string(4096, 'v'); };
  const std::string stale = path_ + ".tmp." + std::to_string(dead) + ".0.12345";
  // The test's own process id stands for a writer that is still running.
  const std::string working = path_ + ".tmp." + std::to_string(::getpid()) + ".9.6789";
  // Same folder and same dead process id, but the name does not begin with the table's, so it must
  // be left alone.
  const std::string other = (dir_ / "sub" / "notes.tmp.").string() + std::to_string(dead) + ".0";
  for (const std::string& path : {stale, working, other}) write(path);

  std::string note;
  // No table exists yet, so this load solves and saves, and that save does the cleaning up.
  Load(note);
  EXPECT_EQ(solved_, 1);
  EXPECT_FALSE(fs::exists(stale)) << "its writer is gone";
  EXPECT_TRUE(fs::exists(working)) << "a writer still at work";
  EXPECT_TRUE(fs::exists(other)) << "not a temporary file of the table";
  Load(note);
  EXPECT_EQ(solved_, 1) << "the table saved is loaded";
}

TEST(AdvisorCachePath, FollowsXdgCacheHome) {
  const char* old = std::getenv("XDG_CACHE_HOME");
  // Copied before the first setenv, which may make the pointer from getenv stale. Afterwards `old`
  // is only tested for null.
  const std::string saved = old ? old : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_CACHE_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(DefaultCachePath(Rules::kGame), "/tmp/xdg-test/pentoro/advisor-game.table");
  ::setenv("XDG_CACHE_HOME", "relative", 1);  // a relative path is ignored, as the XDG rules say
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(DefaultCachePath(Rules::kGameNoUndo),
            "/home/someone/.cache/pentoro/advisor-game-no-undo.table");
  ::setenv("HOME", home.c_str(), 1);
  // A variable that was unset is unset again, since setting it to an empty string would leave it
  // defined for later tests.
  if (old)
    ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
