// The record file: bounded reads, the locked update and the atomic rewrite.
#include "platform/RecordFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SignalHold.h"
#include "platform/StopSignals.h"

namespace pentoro {

namespace {

constexpr std::size_t kCopyChunkBytes = 64 * 1024;
// A rewrite by another program between opening and locking makes the lock miss; a name that
// keeps changing under us after this many tries is used unlocked.
constexpr int kLockAttempts = 50;

std::string Problem(const std::string& path, std::string_view what, int error) {
  return path + ": " + std::string(what) + ": " + std::strerror(error);
}

bool WriteAt(int fd, std::string_view bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Up to `size` bytes at `at`; fewer at the end of the file. -1 (errno set) on failure.
ssize_t ReadAt(int fd, char* buffer, std::size_t size, off_t at) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, buffer + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// Copies the bytes of `from` after offset `at` to the same place in `to`, a chunk at a time.
bool CopyFrom(int from, int to, off_t at) {
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    const ssize_t n = ReadAt(from, chunk.data(), chunk.size(), at);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAt(to, std::string_view(chunk.data(), static_cast<std::size_t>(n)), at)) return false;
    at += n;
  }
}

enum class LockResult { kLocked, kUnsupported, kBusy, kStopped };

// flock with a bounded wait: a program stopped while it holds the file must not stop this one.
LockResult Lock(int fd, int operation) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + RecordFile::kLockPatience;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return LockResult::kLocked;
    if (errno == EINTR) continue;
    // No locks on this file system (or a stub of flock): go on without.
    if (errno != EWOULDBLOCK) return LockResult::kUnsupported;
    if (Clock::now() >= give_up) return LockResult::kBusy;
    // The run is ending: the file is left to the program that holds it.
    if (StopSignal()) return LockResult::kStopped;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

struct Held {
  int fd = -1;
  int error = 0;  // errno of the open when fd < 0
  bool locked = false;
  bool busy = false;  // another program kept it locked past the patience
};

// Opens `path` for reading, creating it when missing (through a dangling symbolic link too:
// the link's target is created), and locks it with `operation`. Only a regular file is locked.
Held OpenHeld(const std::string& path, int operation) {
  for (int attempt = 0;; ++attempt) {
    // O_NONBLOCK keeps a FIFO in the file's place from hanging the open. An exclusive lock is
    // taken on a descriptor open for writing where it can be: on NFS flock becomes a byte-range
    // lock, which needs one.
    constexpr int kFlags = O_CREAT | O_NONBLOCK | O_CLOEXEC;
    int fd = operation == LOCK_EX ? ::open(path.c_str(), O_RDWR | kFlags, 0666) : -1;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kFlags, 0666);
    if (fd < 0) return {-1, errno};
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return {fd};
    const LockResult result = Lock(fd, operation);
    if (result == LockResult::kStopped) {
      ::close(fd);
      return {-1, EINTR};
    }
    if (result != LockResult::kLocked) return {fd, 0, false, result == LockResult::kBusy};
    struct stat now {};
    const bool same =
        ::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
    if (same) return {fd, 0, true};
    if (attempt + 1 == kLockAttempts) {
      ::flock(fd, LOCK_UN);
      return {fd};
    }
    ::close(fd);  // replaced (or removed) while we waited: hold the file it is now
  }
}

std::string BusyNote(const std::string& path) {
  return path + ": still in use by another program after " +
         std::to_string(RecordFile::kLockPatience.count()) + " s; going on without waiting";
}

// Where `path` is a symbolic link the rewrite goes to the file it points at, so that the
// rename does not replace the link itself.
std::string WriteTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      std::string target(real);
      std::free(real);
      return target;
    }
  }
  return path;
}

// Whether this program's effective user may write `path` (errno set when not). Where the
// effective-user check is not offered (some emulated file systems), the plain one decides.
bool MayWrite(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

// Errors of creating a file that mean the directory cannot take a new one, while the file
// itself may still be writable.
bool DirectoryRefusesNewFile(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Writes `head` over the start of the existing file, leaving the bytes after it alone: less
// safe than the rename, used only where a new file would not be the same file.
bool WriteInPlace(const std::string& path, std::string_view head, std::string& error) {
  const SignalHold hold;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Problem(path, "cannot open for writing", errno);
    return false;
  }
  bool ok = WriteAt(fd, head, 0) && ::fsync(fd) == 0;
  if (!ok) error = Problem(path, "cannot write", errno);
  if (::close(fd) != 0 && ok) {
    error = Problem(path, "cannot write", errno);
    ok = false;
  }
  return ok;
}

enum class Outcome { kWritten, kFailed, kInPlace };

// Writes `head` and then the bytes of `source` after it to a new file beside `path`, with the
// file's mode and owner, and renames it over `path`, so that the old contents survive any
// failure before the rename. kInPlace when no such file can be made.
Outcome WriteAtomically(const std::string& path, const struct stat& old, int source,
                        bool fixed_name, std::string_view head, std::string& error) {
  const SignalHold hold;
  std::string temp = path + (fixed_name ? ".tmp" : ".XXXXXX");
  int fd = -1;
  if (fixed_name) {
    // Held, no other program uses this name: one left by a kill is simply replaced.
    ::unlink(temp.c_str());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  } else {
    fd = ::mkstemp(temp.data());
  }
  if (fd < 0) {
    const int create_error = errno;
    if (DirectoryRefusesNewFile(create_error)) return Outcome::kInPlace;
    error = Problem(path, "cannot create a temporary file", create_error);
    return Outcome::kFailed;
  }
  auto discard = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
  };

  // The new file must belong to whoever the old one belonged to; where this user cannot give
  // it away, the old file is written in place instead.
  struct stat made {};
  if (::fstat(fd, &made) != 0 || ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
                                  ::fchown(fd, old.st_uid, old.st_gid) != 0)) {
    discard();
    return Outcome::kInPlace;
  }
  bool ok = ::fchmod(fd, old.st_mode & 07777) == 0 && WriteAt(fd, head, 0) &&
            CopyFrom(source, fd, static_cast<off_t>(head.size())) && ::fsync(fd) == 0;
  if (!ok) error = Problem(path, "cannot write " + temp, errno);
  if (::close(fd) != 0 && ok) {
    error = Problem(path, "cannot write " + temp, errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = Problem(path, "cannot replace", errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Outcome::kFailed;
  }

  // Make the rename itself durable; a failure here leaves a complete file either way.
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return Outcome::kWritten;
}

}  // namespace

RecordFile::RecordFile(std::string path, std::size_t record_length, int record_count, Access access)
    : path_(std::move(path)), record_length_(record_length), record_count_(record_count) {
  const Held held = OpenHeld(path_, access == Access::kUpdate ? LOCK_EX : LOCK_SH);
  if (held.fd < 0) {
    error_ = Problem(path_, "cannot open", held.error);
    unreadable_ = true;
    return;
  }
  fd_ = held.fd;
  locked_ = held.locked;
  if (held.busy) error_ = BusyNote(path_);

  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = Problem(path_, "cannot read", errno);
    unreadable_ = true;
  } else if (!S_ISREG(st.st_mode)) {
    error_ = Problem(path_, "cannot read", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    unreadable_ = true;
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    error_ = path_ + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
             " MiB, so not a file of this game: not read, and left as it is";
    unreadable_ = true;
  } else {
    head_.resize(record_length_ * static_cast<std::size_t>(std::max(record_count_, 0)));
    const ssize_t n = ReadAt(fd_, head_.data(), head_.size(), 0);
    if (n < 0) {
      error_ = Problem(path_, "cannot read", errno);
      unreadable_ = true;
      head_.clear();
    } else {
      head_.resize(static_cast<std::size_t>(n));
    }
  }
  if (access == Access::kRead || unreadable_) {
    ::close(fd_);
    fd_ = -1;
    locked_ = false;
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RecordFile::Get(int n) const {
  std::string record(record_length_, ' ');
  if (n < 1 || n > record_count_) return record;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length_;
  if (offset < head_.size()) {
    const std::size_t count = std::min(record_length_, head_.size() - offset);
    record.replace(0, count, head_, offset, count);
  }
  return record;
}

void RecordFile::Put(int n, const std::string& text) {
  if (n < 1 || n > record_count_) return;
  std::string record = text.substr(0, record_length_);
  record.resize(record_length_, ' ');
  pending_[n] = std::move(record);
}

bool RecordFile::Close() {
  bool ok = true;
  if (!pending_.empty()) {
    if (unreadable_) {
      error_ = path_ + ": not rewritten, as it could not be read";
      ok = false;
    } else {
      std::string head = head_;
      for (const auto& [n, record] : pending_) {
        const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length_;
        if (head.size() < offset + record_length_) head.resize(offset + record_length_, ' ');
        head.replace(offset, record_length_, record);
      }
      ok = Write(head);
      if (ok) {
        head_ = std::move(head);
        pending_.clear();
      }
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  locked_ = false;
  return ok;
}

bool RecordFile::Write(const std::string& head) {
  if (fd_ < 0) {  // read earlier and let go: held again for the write
    const Held held = OpenHeld(path_, LOCK_EX);
    if (held.fd < 0) {
      error_ = Problem(path_, "cannot open", held.error);
      return false;
    }
    fd_ = held.fd;
    locked_ = held.locked;
    if (held.busy) error_ = BusyNote(path_);
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = Problem(path_, "cannot write", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = Problem(path_, "cannot write", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return false;
  }
  const std::string target = WriteTarget(path_);
  // Decided by the mode bits as well as by access(): root may write any file, but one whose
  // owner cleared its write bits is kept as it is all the same.
  if ((st.st_mode & 0222) == 0) {
    error_ = path_ + ": read-only, so not rewritten";
    return false;
  }
  if (!MayWrite(target)) {
    error_ = Problem(path_, "not rewritten", errno);
    return false;
  }

  std::string error;
  // A new file would split the names of a file with hard links, each keeping its own list.
  Outcome outcome = Outcome::kInPlace;
  if (st.st_nlink <= 1) outcome = WriteAtomically(target, st, fd_, locked_, head, error);
  if (outcome == Outcome::kInPlace)
    outcome = WriteInPlace(target, head, error) ? Outcome::kWritten : Outcome::kFailed;
  if (outcome == Outcome::kFailed) {
    error_ = error;
    return false;
  }
  return true;
}

}  // namespace pentoro
