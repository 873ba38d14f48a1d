// Fuzzes the record file: a file of any bytes and size is read record by record, some records
// are put and the file is closed, and what lands on disk is compared with a plain model of
// fixed-length records.
//
// Input: byte 0 picks the record length (40, the game's, for most values), byte 1 the number
// of records to put (and whether the file is missing to start with), the next bytes the record
// numbers and text lengths of the puts; the rest is the file's contents (and the text put).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/record/RecordFile.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
// Records 1..26 are read and put: around and beyond the game's twenty.
constexpr int kRecords = 26;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  FUZZ_CHECK(out.good());
}

// Record n of `bytes` as a reader must return it: its bytes, blanks past the end.
std::string ModelRecord(const std::string& bytes, int n, std::size_t length) {
  std::string record(length, ' ');
  if (n < 1) return record;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * length;
  for (std::size_t k = 0; k < length && offset + k < bytes.size(); ++k)
    record[k] = bytes[offset + k];
  return record;
}

void CheckReads(const pentoro::RecordFile& file, const std::string& bytes, std::size_t length) {
  for (int n = -1; n <= 26; ++n) FUZZ_CHECK(file.Get(n) == ModelRecord(bytes, n, length));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::ScratchDirectory("record", false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t length = data[0] < 192 ? 40 : 1 + data[0] % 64;
  const bool missing = (data[1] & 0x80) != 0;
  const std::size_t put_count = std::min<std::size_t>(data[1] & 0x0F, (size - 2) / 2);
  struct PutOp {
    int n;
    std::size_t text_length;
  };
  std::vector<PutOp> puts;
  for (std::size_t k = 0; k < put_count; ++k) {
    // Records -1..26: around and beyond the game's twenty, and the invalid numbers.
    const int n = static_cast<int>(data[2 + 2 * k] % 28) - 1;
    puts.push_back({n, static_cast<std::size_t>(data[3 + 2 * k]) % (2 * length + 2)});
  }
  const std::size_t body = 2 + 2 * put_count;
  const std::string contents(reinterpret_cast<const char*>(data) + body, size - body);

  const fs::path path = g_dir / "pentoro.cnf";
  std::error_code ignored;
  fs::remove(path, ignored);
  std::string bytes;
  if (!missing) {
    WriteBytes(path, contents);
    bytes = contents;
  }

  pentoro::RecordFile file(path.string(), length, kRecords);
  FUZZ_CHECK(file.Error().empty());
  FUZZ_CHECK(fs::exists(path));  // a missing file is created empty
  CheckReads(file, bytes, length);

  // The model of the rewrite: each record put is padded or cut to the record length; records
  // past the end grow the file with blanks; every other byte stays as it was.
  std::string expected = bytes;
  for (const PutOp& op : puts) {
    const std::string text = contents.substr(0, std::min(op.text_length, contents.size()));
    file.Put(op.n, text);
    if (op.n < 1) continue;
    const std::size_t offset = static_cast<std::size_t>(op.n - 1) * length;
    if (expected.size() < offset + length) expected.resize(offset + length, ' ');
    std::string record = text.substr(0, length);
    record.resize(length, ' ');
    expected.replace(offset, length, record);
  }
  FUZZ_CHECK(file.Close());
  FUZZ_CHECK(file.Error().empty());
  FUZZ_CHECK(ReadBytes(path) == expected);
  CheckReads(file, expected, length);
  FUZZ_CHECK(file.Close());  // nothing left to write
  FUZZ_CHECK(ReadBytes(path) == expected);

  // The rewrite went through a temporary file beside it, which must not be left behind.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(g_dir)) {
    (void)entry;
    ++entries;
  }
  FUZZ_CHECK(entries == 1);

  pentoro::RecordFile again(path.string(), length, kRecords);
  CheckReads(again, expected, length);
  return 0;
}
