#include "platform/RecordFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pentoro {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLength = 40;

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "record_file_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
    path_ = (dir_ / "pentoro.cnf").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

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

}  // namespace
}  // namespace pentoro
