// The value table's cache file: written atomically, checked by header and checksum.
#include "advisor/TableCache.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace pentoro::advisor {

namespace {

constexpr char kMagic[8] = {'P', 'N', 'T', 'O', 'R', 'O', 'A', 'V'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kByteOrder = 0x01020304;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t byte_order;
  std::uint32_t rules;
  std::uint32_t reserved;
  std::uint64_t count;
  double optimum;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 48);

const char* RulesName(Rules rules) {
  switch (rules) {
    case Rules::kGame:
      return "game";
    case Rules::kGameNoUndo:
      return "game-no-undo";
    default:
      return "standard";
  }
}

// 64-bit FNV-1a over the values' bytes, eight at a time.
std::uint64_t Checksum(const std::vector<float>& values) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
  const std::size_t size = values.size() * sizeof(float);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 0x100000001b3ull;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

// Removes the temporary files that writers of `target` left when they were killed before
// the rename: each name carries its writer's process id, and one whose process is gone on this
// machine is stale. (A writer on another machine sharing the directory may lose its file; its
// save then fails and the table is solved again next time, as with any failed save.)
void RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp.";
  std::error_code ec;
  std::filesystem::directory_iterator entries(target.parent_path(), ec);
  if (ec) return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '.')
      continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive (or not ours to signal)
    std::error_code remove_error;
    if (entry.is_regular_file(remove_error)) std::filesystem::remove(entry.path(), remove_error);
  }
}

}  // namespace

std::string DefaultCachePath(Rules rules) {
  std::filesystem::path dir;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  return (dir / "pentoro" / (std::string("advisor-") + RulesName(rules) + ".table")).string();
}

std::optional<ValueTable> LoadTable(const std::string& path, Rules rules, std::string& why) {
  // Only a regular file is a table; O_NONBLOCK keeps a FIFO in its place from holding the
  // open up until some program writes to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path + ": not a regular file";
    return std::nullopt;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    why = path + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  ValueTable table(rules);
  Header h{};
  std::vector<float>& values = table.Values();
  const bool whole = std::fread(&h, sizeof h, 1, f) == 1 &&
                     std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion &&
                     h.byte_order == kByteOrder && h.rules == static_cast<std::uint32_t>(rules) &&
                     h.count == values.size() &&
                     std::fread(values.data(), sizeof(float), values.size(), f) == values.size() &&
                     std::fgetc(f) == EOF;
  std::fclose(f);
  if (!whole) {
    why = path + ": not a whole table of this version";
    return std::nullopt;
  }
  if (Checksum(values) != h.checksum) {
    why = path + ": checksum does not match";
    return std::nullopt;
  }
  table.SetOptimum(h.optimum);
  return table;
}

bool SaveTable(const ValueTable& table, const std::string& path, std::string& error) {
  const std::filesystem::path target(path);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  RemoveStaleTemporaries(target);
  // A name of its own for every writer: the process, a counter and a random number.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." +
                           std::to_string(counter++) + "." + std::to_string(random());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    error = temp + ": " + std::strerror(errno);
    return false;
  }
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.byte_order = kByteOrder;
  h.rules = static_cast<std::uint32_t>(table.GetRules());
  h.count = table.Size();
  h.optimum = table.Optimum();
  h.checksum = Checksum(table.Values());
  bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 &&
            std::fwrite(table.Values().data(), sizeof(float), table.Size(), f) == table.Size() &&
            std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  if (!ok) error = temp + ": " + std::strerror(errno);
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      error = path + ": " + ec.message();
      ok = false;
    }
  }
  if (!ok) std::filesystem::remove(temp, ec);
  return ok;
}

ValueTable LoadOrSolve(Rules rules, const std::string& path, std::string* note,
                       const std::function<ValueTable()>& solve) {
  std::string why;
  if (!path.empty()) {
    if (std::optional<ValueTable> table = LoadTable(path, rules, why)) {
      if (note) note->clear();
      return std::move(*table);
    }
  } else {
    why = "no cache directory (neither XDG_CACHE_HOME nor HOME is set)";
  }
  ValueTable table = solve ? solve() : Solve(rules);
  std::string error;
  if (!path.empty() && !SaveTable(table, path, error)) why += "; not saved: " + error;
  if (note) *note = "solved the table (" + why + ")";
  return table;
}

}  // namespace pentoro::advisor
