#include "platform/record/RecordFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framebuffer_fixture.h"
#include "platform/host/SignalHold.h"
#include "platform/host/StopSignals.h"
#include "platform/machine/Platform.h"
#include "support/FakeBackend.h"
#include "support/ScratchDir.h"

// Stands in for the C library's flock in this test program: while refused_lock_error is set,
// every lock fails with it, as on a file system without locks.
namespace {
int refused_lock_error = 0;
}
extern "C" int flock(int fd, int operation) __THROW {
  if (refused_lock_error != 0) {
    errno = refused_lock_error;
    return -1;
  }
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}

namespace pentoro {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLength = 40;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.Path();
    path_ = (dir_ / "pentoro.cnf").string();
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
  }
  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // 20 records of distinct bytes, NULs and high bytes among them, plus a 7-byte tail.
  static std::string TwentyRecordsAndTail() {
    std::string bytes;
    for (int n = 1; n <= 20; ++n) {
      for (std::size_t i = 0; i < kLength; ++i) bytes += static_cast<char>((n * 41 + i * 7) % 256);
    }
    return bytes + std::string("\0tail\xFF\n", 7);
  }

  // Puts records 1..19 and returns what the file must then hold: `old` with them overlaid.
  static std::string PutNineteen(RecordFile& file, std::string old) {
    for (int n = 1; n <= 19; ++n) {
      const std::string text = "record " + std::to_string(n);
      file.Put(n, text);
      std::string record = text + std::string(kLength - text.size(), ' ');
      const std::size_t offset = static_cast<std::size_t>(n - 1) * kLength;
      if (old.size() < offset + kLength) old.resize(offset + kLength, ' ');
      old.replace(offset, kLength, record);
    }
    return old;
  }

  testing_support::ScratchDir scratch_{"record_file_test"};
  fs::path dir_;
  std::string path_;
};

const std::string kBlank(kLength, ' ');

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyAndReadsBlanks) {
  RecordFile file(path_, kLength, 20);
  EXPECT_EQ(file.Error(), "");
  ASSERT_TRUE(fs::is_regular_file(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_EQ(file.Get(1), kBlank);
  EXPECT_EQ(file.Get(20), kBlank);
  EXPECT_TRUE(file.Close());  // nothing put: nothing written
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(RecordFileTest, ReturnsBytesAsTheyAreAndPadsTheShortLastRecord) {
  std::string first;
  for (std::size_t i = 0; i < kLength; ++i) first += static_cast<char>(i * 37 % 256);
  first[0] = '\0';
  first[39] = '\xFF';
  const std::string partial("\0\0 12AB\x01\x7F\x80", 10);
  WriteBytes(path_, first + partial);

  RecordFile file(path_, kLength, 20);
  EXPECT_EQ(file.Error(), "");
  EXPECT_EQ(file.Get(1), first);
  EXPECT_EQ(file.Get(2), partial + std::string(kLength - partial.size(), ' '));
  EXPECT_EQ(file.Get(3), kBlank);
  EXPECT_EQ(file.Get(0), kBlank);
}

TEST_F(RecordFileTest, RewriteKeepsRecord20TheTailAndThePermissions) {
  const std::string old = TwentyRecordsAndTail();
  WriteBytes(path_, old);
  fs::permissions(path_, fs::perms(0640));
  const ino_t old_inode = Inode(path_);

  RecordFile file(path_, kLength, 20);
  const std::string expected = PutNineteen(file, old);
  ASSERT_TRUE(file.Close()) << file.Error();
  EXPECT_TRUE(file.Close());  // a second close is harmless

  const std::string now = ReadBytes(path_);
  EXPECT_EQ(now, expected);
  EXPECT_EQ(now.substr(19 * kLength), old.substr(19 * kLength));
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_NE(Inode(path_), old_inode);  // replaced by rename, not rewritten in place
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"pentoro.cnf"});
}

TEST_F(RecordFileTest, RewriteOfAShortFileOverlaysAndExtendsWithBlanks) {
  const std::string old = TwentyRecordsAndTail().substr(0, 100);  // 2.5 records
  WriteBytes(path_, old);

  RecordFile file(path_, kLength, 20);
  file.Put(1, "short");
  file.Put(4, std::string(kLength, 'x') + "cut off");
  ASSERT_TRUE(file.Close()) << file.Error();

  const std::string expected = "short" + std::string(35, ' ') + old.substr(40, 60) +
                               std::string(20, ' ') + std::string(kLength, 'x');
  EXPECT_EQ(ReadBytes(path_), expected);

  RecordFile again(path_, kLength, 20);
  EXPECT_EQ(PutNineteen(again, expected).size(), 19 * kLength);
  ASSERT_TRUE(again.Close()) << again.Error();
  EXPECT_EQ(fs::file_size(path_), 19 * kLength);
}

TEST_F(RecordFileTest, UnusablePathsAreReportedAndReadAsEmpty) {
  const std::string under_file = (dir_ / "plain").string();
  WriteBytes(under_file, "keep me");
  fs::create_directory(path_);

  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{path_, EISDIR}, Case{under_file + "/pentoro.cnf", ENOTDIR}}) {
    SCOPED_TRACE(c.path);
    RecordFile file(c.path, kLength, 20);
    EXPECT_NE(file.Error().find(c.path), std::string::npos) << file.Error();
    EXPECT_NE(file.Error().find(std::strerror(c.error)), std::string::npos) << file.Error();
    EXPECT_EQ(file.Error().find('\n'), std::string::npos);
    EXPECT_EQ(file.Get(1), kBlank);
    file.Put(1, "lost");
    EXPECT_FALSE(file.Close());
    EXPECT_NE(file.Error().find(c.path), std::string::npos) << file.Error();
  }
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(ReadBytes(under_file), "keep me");
}

TEST_F(RecordFileTest, FailedReplaceReportsAndRemovesTheTemporaryFile) {
  WriteBytes(path_, TwentyRecordsAndTail());
  RecordFile file(path_, kLength, 20);
  ASSERT_EQ(file.Error(), "");

  // Between reading and writing, a non-empty directory takes the file's place: the rename fails.
  fs::remove(path_);
  fs::create_directory(path_);
  WriteBytes(path_ + "/inside", "x");
  file.Put(1, "new");
  EXPECT_FALSE(file.Close());
  EXPECT_NE(file.Error().find(path_), std::string::npos) << file.Error();
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"pentoro.cnf"});
  EXPECT_EQ(ReadBytes(path_ + "/inside"), "x");
}

TEST_F(RecordFileTest, WritesInPlaceWhenNoTemporaryFileCanBeCreated) {
  // A name one byte short of the limit (255) leaves no room for the temporary file's suffix: the
  // directory cannot take a new file (as a read-only one would), but the file is writable.
  const std::string long_path = (dir_ / std::string(254, 'p')).string();
  const std::string old = TwentyRecordsAndTail();
  WriteBytes(long_path, old);
  const ino_t old_inode = Inode(long_path);

  RecordFile file(long_path, kLength, 20);
  ASSERT_EQ(file.Error(), "");
  const std::string expected = PutNineteen(file, old);
  ASSERT_TRUE(file.Close()) << file.Error();
  EXPECT_EQ(ReadBytes(long_path), expected);
  EXPECT_EQ(Inode(long_path), old_inode);
  EXPECT_EQ(DirEntries().size(), 1u);
}

struct FileId {
  ino_t inode;
  uid_t owner;
  mode_t mode;
  nlink_t links;
};
FileId IdOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_uid, st.st_mode & 07777, st.st_nlink};
}

// Runs `body` in a child process as the user nobody; its exit status (or -1).
template <typename Body>
int AsNobody(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RecordFileTest, AFileItsOwnerProtectedIsNotReplaced) {
  const std::string old = TwentyRecordsAndTail();
  WriteBytes(path_, old);

  // Write bits all clear: kept, even for root, who could write it.
  fs::permissions(path_, fs::perms(0444));
  const FileId before = IdOf(path_);
  {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    ASSERT_EQ(file.Error(), "");
    PutNineteen(file, old);
    EXPECT_FALSE(file.Close());
    EXPECT_NE(file.Error().find("read-only"), std::string::npos) << file.Error();
    EXPECT_EQ(file.Error().find('\n'), std::string::npos);
  }
  EXPECT_EQ(ReadBytes(path_), old);
  EXPECT_EQ(IdOf(path_).inode, before.inode);
  EXPECT_EQ(IdOf(path_).mode, 0444u);

  // Writable by its owner only, in a directory anyone may write: another user may not take it
  // over by renaming a file of his own over it.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  fs::permissions(path_, fs::perms(0644));
  fs::permissions(dir_, fs::perms(0777));
  const int status = AsNobody([&] {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    file.Put(1, "taken over");
    const bool refused = !file.Close() && file.Error().find(path_) != std::string::npos;
    return refused ? 0 : 1;
  });
  EXPECT_EQ(status, 0) << "the rewrite was not refused";
  EXPECT_EQ(ReadBytes(path_), old);
  EXPECT_EQ(IdOf(path_).owner, 0u);
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"pentoro.cnf"});
}

TEST_F(RecordFileTest, RewriteKeepsOwnerLinksAndSymbolicLinks) {
  struct Case {
    const char* what;
    bool in_place;  // the file keeps its inode
  };
  const std::string old = TwentyRecordsAndTail();

  // A file of another user that root rewrites stays that user's.
  if (::geteuid() == 0) {
    WriteBytes(path_, old);
    ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    const std::string expected = PutNineteen(file, old);
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(IdOf(path_).owner, 65534u);
    fs::remove(path_);
  }

  // Two names of one file both see the rewrite.
  const std::string other = (dir_ / "scores-link").string();
  WriteBytes(path_, old);
  ASSERT_EQ(::link(path_.c_str(), other.c_str()), 0);
  const ino_t inode = Inode(path_);
  {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    const std::string expected = PutNineteen(file, old);
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(ReadBytes(other), expected);
    EXPECT_EQ(Inode(path_), inode);
    EXPECT_EQ(IdOf(path_).links, 2u);
  }
  fs::remove(path_);
  fs::remove(other);

  // A dangling symbolic link: its target is created and written, the link stays a link.
  fs::create_directory(dir_ / "real");
  fs::create_symlink("real/scores.cnf", path_);
  {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    ASSERT_EQ(file.Error(), "");
    ASSERT_TRUE(fs::is_regular_file(dir_ / "real" / "scores.cnf"));
    const std::string expected = PutNineteen(file, "");
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadBytes((dir_ / "real" / "scores.cnf").string()), expected);
  }
  EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "scores.cnf");
}

TEST_F(RecordFileTest, AStaleTemporaryFileIsReplacedNotFollowed) {
  // Left by a kill between creating the temporary file and renaming it: a plain file, or
  // (put there by anyone) a link to a file that must not be touched.
  const std::string victim = (dir_ / "victim").string();
  WriteBytes(victim, "untouched");
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link" : "a file");
    WriteBytes(path_, TwentyRecordsAndTail());
    if (as_link)
      fs::create_symlink(victim, path_ + ".tmp");
    else
      WriteBytes(path_ + ".tmp", "half a file");
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    const std::string expected = PutNineteen(file, TwentyRecordsAndTail());
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(ReadBytes(victim), "untouched");
    std::vector<std::string> names = DirEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pentoro.cnf", "victim"}));
  }
}

TEST_F(RecordFileTest, AnUpdateWaitsForTheOneBeforeAndReadsWhatItWrote) {
  WriteBytes(path_, TwentyRecordsAndTail());
  RecordFile first(path_, kLength, 20, RecordFile::Access::kUpdate);
  std::string seen;
  std::thread second([&] {
    // Opened while the first holds the file: waits, then finds the file the first renamed
    // into place (not the one it replaced).
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    seen = file.Get(1);
    file.Put(2, "second");
    EXPECT_TRUE(file.Close()) << file.Error();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  first.Put(1, "first");
  ASSERT_TRUE(first.Close()) << first.Error();
  second.join();
  EXPECT_EQ(seen, "first" + std::string(kLength - 5, ' '));
  RecordFile after(path_, kLength, 20);
  EXPECT_EQ(after.Get(1), seen);
  EXPECT_EQ(after.Get(2), "second" + std::string(kLength - 6, ' '));
}

TEST_F(RecordFileTest, OnlyTheRecordsAreReadAndTheRestIsCopied) {
  // 3 MiB after the records, marked at chunk-unfriendly places: copied across on a rewrite.
  std::string bytes = TwentyRecordsAndTail();
  bytes.resize(3u << 20, 'z');
  for (std::size_t at : {std::size_t{65535}, std::size_t{65536 * 17 + 3}, bytes.size() - 1})
    bytes[at] = static_cast<char>('A' + at % 26);
  WriteBytes(path_, bytes);
  std::string expected;
  {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    expected = PutNineteen(file, bytes);
    EXPECT_EQ(file.Get(21), kBlank) << "records after the twentieth are not read";
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_TRUE(ReadBytes(path_) == expected);
  }

  // Larger than 16 MiB: not a file of the game; reads as empty and is left alone.
  ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(RecordFile::kMaxFileBytes + 1)), 0);
  const ino_t inode = Inode(path_);
  RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
  EXPECT_FALSE(file.Readable());
  EXPECT_NE(file.Error().find("16 MiB"), std::string::npos) << file.Error();
  EXPECT_EQ(file.Get(1), kBlank);
  file.Put(1, "lost");
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(fs::file_size(path_), RecordFile::kMaxFileBytes + 1);
  EXPECT_EQ(Inode(path_), inode);
  EXPECT_TRUE(ReadBytes(path_).compare(0, expected.size(), expected) == 0);
}

TEST(SignalHold, OrderlyKillsWaitForTheEndOfTheHold) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      {
        const SignalHold hold;
        ::kill(::getpid(), signal_number);
        const char alive = 'y';
        (void)!::write(pipe_fds[1], &alive, 1);
      }
      ::_exit(0);  // not reached: the signal takes effect as the hold ends
    }
    ::close(pipe_fds[1]);
    char seen = 'n';
    (void)!::read(pipe_fds[0], &seen, 1);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(seen, 'y') << "killed inside the hold";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal was lost";
    EXPECT_EQ(WTERMSIG(status), signal_number);
  }
}

TEST_F(RecordFileTest, KillsDuringRewritesLeaveNoTemporaryFile) {
  WriteBytes(path_, TwentyRecordsAndTail());
  std::mt19937 random(7);
  for (int kill = 0; kill < 40; ++kill) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int round = 0;; ++round) {
        RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
        for (int n = 1; n <= 19; ++n) file.Put(n, "round " + std::to_string(round));
        file.Close();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 5000));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(DirEntries(), std::vector<std::string>{"pentoro.cnf"}) << "after kill " << kill;
    const std::string bytes = ReadBytes(path_);
    ASSERT_EQ(bytes.size(), TwentyRecordsAndTail().size());
    if (bytes != TwentyRecordsAndTail()) {  // killed before its first rewrite: as it was
      EXPECT_EQ(bytes.substr(0, kLength), bytes.substr(18 * kLength, kLength))
          << "records 1 and 19 from one rewrite";
    }
  }
}

TEST_F(RecordFileTest, WhatHoldsTheTemporaryNameAndCannotBeRemovedIsSteppedAround) {
  // A directory (here not empty) where the temporary file would go: left as it is, and the
  // rewrite made under a name of its own, which does not stay behind.
  fs::create_directory(path_ + ".tmp");
  WriteBytes(path_ + ".tmp/inside", "x");
  const std::string old = TwentyRecordsAndTail();
  WriteBytes(path_, old);
  for (int round = 0; round < 2; ++round) {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    const std::string expected = PutNineteen(file, old);
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadBytes(path_), expected);
  }
  std::vector<std::string> names = DirEntries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"pentoro.cnf", "pentoro.cnf.tmp"}));
  EXPECT_EQ(ReadBytes(path_ + ".tmp/inside"), "x");
}

TEST_F(RecordFileTest, AStopSignalEndsTheWaitForTheLockAndNothingIsWritten) {
  const std::string old = TwentyRecordsAndTail();
  WriteBytes(path_, old);
  const int held = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_SH), 0);  // a reader that does not let go
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    CatchStopSignals();
    ::kill(::getpid(), SIGTERM);  // noted by the handler: the run is ending
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    file.Put(1, "not while held");
    const bool written = file.Close();
    const std::string error = file.Error() + "\n";
    (void)!::write(pipe_fds[1], error.data(), error.size());
    ::_exit(written ? 1 : 0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(held);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "written though another program held the file";
  EXPECT_NE(said.find(path_ + ": not written"), std::string::npos) << said;
  EXPECT_EQ(ReadBytes(path_), old);
}

// A file system without locks: the file is still read and written (with a temporary file of a
// unique name), and the first update of the run says once that games may be lost.
TEST_F(RecordFileTest, WithoutLocksTheFileIsWrittenAndThatIsSaidOnce) {
  WriteBytes(path_, TwentyRecordsAndTail());
  refused_lock_error = ENOLCK;
  std::string note;
  {
    RecordFile file(path_, kLength, 20, RecordFile::Access::kUpdate);
    EXPECT_EQ(file.Error(), "");
    note = file.LockNote();
    EXPECT_EQ(note.rfind(path_ + ": cannot be locked: " + std::strerror(ENOLCK) + "; ", 0), 0u)
        << note;
    const std::string expected = PutNineteen(file, TwentyRecordsAndTail());
    ASSERT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadBytes(path_), expected);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"pentoro.cnf"});
  }

  testing_support::FakeBackend backend;
  Platform pc(backend, testing::InstalledFonts(), MachineConfig{});
  ::testing::internal::CaptureStderr();
  for (int game = 0; game < 3; ++game) {
    auto file = pc.OpenRecordFileForUpdate(path_, kLength, 20);
    file->Put(1, "game " + std::to_string(game));
    EXPECT_TRUE(file->Close()) << file->Error();
  }
  pc.OpenRecordFile(path_, kLength, 20)->Close();
  const std::string said = ::testing::internal::GetCapturedStderr();
  refused_lock_error = 0;
  EXPECT_EQ(said, "pentoro: " + note + "\n");
  EXPECT_NE(said.find("may be lost"), std::string::npos) << said;
  EXPECT_EQ(RecordFile(path_, kLength, 20).Get(1), "game 2" + std::string(kLength - 6, ' '));
}

// A back end whose file store is shared some other way (the page's tabs): its hold is taken
// before the read, told of a write, and released after it, also when the write is refused.
TEST_F(RecordFileTest, AnUpdateIsReadAndWrittenInsideTheBackEndsHold) {
  struct Log {
    std::vector<std::string> events;
  } log;
  struct Hold final : FileHold {
    Log& log;
    explicit Hold(Log& l) : log(l) { log.events.push_back("hold"); }
    ~Hold() override { log.events.push_back("release"); }
    void Written() override { log.events.push_back("written"); }
  };
  struct SharingBackend final : testing_support::FakeBackend {
    Log* log = nullptr;
    std::string path;
    bool brings_news = true;
    std::unique_ptr<FileHold> HoldSharedFile(const std::string& held) override {
      log->events.push_back(held == path ? "asked" : "asked for " + held);
      // What another sharer saved comes in under the hold, before the read.
      if (brings_news) WriteBytes(path, "saved by another" + std::string(kLength - 16, ' '));
      return std::make_unique<Hold>(*log);
    }
  } backend;
  backend.log = &log;
  backend.path = path_;
  Platform pc(backend, testing::InstalledFonts(), MachineConfig{});

  WriteBytes(path_, TwentyRecordsAndTail());
  auto file = pc.OpenRecordFileForUpdate(path_, kLength, 20);
  EXPECT_EQ(file->Get(1), "saved by another" + std::string(kLength - 16, ' '));
  EXPECT_EQ(log.events, (std::vector<std::string>{"asked", "hold"}));
  file->Put(2, "mine");
  ASSERT_TRUE(file->Close()) << file->Error();
  EXPECT_EQ(log.events, (std::vector<std::string>{"asked", "hold", "written", "release"}));
  EXPECT_EQ(
      ReadBytes(path_).substr(0, 2 * kLength),
      "saved by another" + std::string(kLength - 16, ' ') + "mine" + std::string(kLength - 4, ' '));

  // Refused (read-only): released without a write to pass on; never closed: released too.
  log.events.clear();
  backend.brings_news = false;
  fs::permissions(path_, fs::perms(0444));
  ::testing::internal::CaptureStderr();
  file = pc.OpenRecordFileForUpdate(path_, kLength, 20);
  file->Put(2, "refused");
  EXPECT_FALSE(file->Close());
  file = pc.OpenRecordFileForUpdate(path_, kLength, 20);
  file.reset();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.events,
            (std::vector<std::string>{"asked", "hold", "release", "asked", "hold", "release"}));
}

}  // namespace
}  // namespace pentoro
