// The record file: bounded reads, the locked update and the atomic rewrite.
#include "platform/record/RecordFile.h"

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

#include "platform/host/SignalHold.h"
#include "platform/host/StopSignals.h"

namespace pentoro {

namespace {

constexpr std::size_t kCopyChunkBytes = 64 * 1024;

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
// The rest is usually small or nothing: a buffer on the stack serves until a read fills it.
bool CopyFrom(int from, int to, off_t at) {
  char small[4096];
  std::vector<char> large;
  char* chunk = small;
  std::size_t size = sizeof small;
  for (;;) {
    const ssize_t n = ReadAt(from, chunk, size, at);
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAt(to, std::string_view(chunk, static_cast<std::size_t>(n)), at)) return false;
    at += n;
    if (chunk == small && static_cast<std::size_t>(n) == size) {
      large.resize(kCopyChunkBytes);
      chunk = large.data();
      size = large.size();
    }
  }
}

// What a program waiting for the file sees of the one holding it: a new file under the name
// (a rewrite renamed into place, or the file removed) or new contents and times (a write in
// place). Any change is progress: the holder is working through its update.
struct FileState {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime_ns = 0;
  long long ctime_ns = 0;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  constexpr long long kNs = 1'000'000'000;
  return {true,
          st.st_dev,
          st.st_ino,
          st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
          static_cast<long long>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

enum class Hold {
  kLocked,
  kNotRegular,   // a directory, a device: not locked, refused later
  kUnsupported,  // no locks on this file system: held without one
  kBusy,         // another program kept it without progress, or past the limit
  kStopped,      // a stop signal came while waiting: the run ends
};

struct Held {
  int fd = -1;
  int error = 0;  // errno of the open when fd < 0; of the lock when kUnsupported
  Hold hold = Hold::kNotRegular;
  std::chrono::seconds waited{0};  // when kBusy
};

// Opens `path` for reading, creating it when missing (through a dangling symbolic link too:
// the link's target is created), and locks it with `operation`. Only a regular file is locked.
// The wait goes on while the holder makes progress (each change of the file starts the
// patience again), up to kLockLimit in all; a rewrite gives the name to a new file, so a lock
// is taken on the file the name stands for once it is taken (and again on the new one if not).
Held OpenHeld(const std::string& path, int operation) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last_progress = start;
  FileState seen = StateOf(path);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // O_NONBLOCK keeps a FIFO in the file's place from hanging the open. An exclusive lock is
    // taken on a descriptor open for writing where it can be: on NFS flock becomes a byte-range
    // lock, which needs one.
    constexpr int kFlags = O_CREAT | O_NONBLOCK | O_CLOEXEC;
    int fd = operation == LOCK_EX ? ::open(path.c_str(), O_RDWR | kFlags, 0666) : -1;
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kFlags, 0666);
    if (fd < 0) return {-1, errno};
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) return {fd};
    for (;;) {
      if (::flock(fd, operation | LOCK_NB) == 0) {
        const FileState now = StateOf(path);
        if (now.exists && now.dev == held.st_dev && now.ino == held.st_ino)
          return {fd, 0, Hold::kLocked};
        break;  // replaced (or removed) while we waited: hold the file it is now
      }
      if (errno == EINTR) continue;
      // No locks on this file system (or a stub of flock): go on without.
      if (errno != EWOULDBLOCK) return {fd, errno, Hold::kUnsupported};
      const FileState now = StateOf(path);
      const Clock::time_point t = Clock::now();
      if (now != seen) {
        seen = now;
        last_progress = t;
        pause = std::chrono::milliseconds(1);
      }
      if (!now.exists || now.dev != held.st_dev || now.ino != held.st_ino) break;
      if (StopSignal() != 0) return {fd, 0, Hold::kStopped};
      if (t - last_progress >= RecordFile::kLockPatience || t - start >= RecordFile::kLockLimit)
        return {fd, 0, Hold::kBusy, std::chrono::round<std::chrono::seconds>(t - start)};
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    const Clock::duration waited = Clock::now() - start;
    if (waited >= RecordFile::kLockLimit) {  // renamed over again and again all that time
      ::flock(fd, LOCK_UN);
      return {fd, 0, Hold::kBusy, std::chrono::round<std::chrono::seconds>(waited)};
    }
    ::close(fd);
  }
}

std::string BusyNote(const std::string& path, std::chrono::seconds waited, bool reading) {
  return path + ": still in use by another program after " + std::to_string(waited.count()) +
         " s; " + (reading ? "read without waiting longer" : "not written");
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
    const auto create = [&] {
      return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    };
    fd = create();
    if (fd < 0 && errno == EEXIST) {
      ::unlink(temp.c_str());
      fd = create();
    }
    // What no unlink removes (a directory) holds the name: it is left alone, and a name of
    // this write's own is used instead.
    if (fd < 0 && errno == EEXIST) {
      temp = path + ".XXXXXX";
      fd = ::mkstemp(temp.data());
    }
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
  locked_ = held.hold == Hold::kLocked;
  if (held.hold == Hold::kUnsupported) lock_error_ = held.error;
  if (access == Access::kRead) {
    // A read goes on without the lock: a rewrite never shows half done to a reader.
    if (held.hold == Hold::kBusy) error_ = BusyNote(path_, held.waited, true);
  } else {
    not_held_ = held.hold == Hold::kBusy || held.hold == Hold::kStopped;
    if (held.hold == Hold::kBusy) not_held_why_ = BusyNote(path_, held.waited, false);
    if (held.hold == Hold::kStopped) not_held_why_ = path_ + ": not written, as the run is ending";
  }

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
    not_held_ = false;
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
  refused_ = false;
  if (!pending_.empty()) {
    if (unreadable_) {
      error_ = path_ + ": not rewritten, as it could not be read";
      refused_ = true;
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
        if (hold_) hold_->Written();
      }
    }
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  locked_ = false;
  hold_.reset();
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
    locked_ = held.hold == Hold::kLocked;
    if (held.hold == Hold::kUnsupported) lock_error_ = held.error;
    not_held_ = held.hold == Hold::kBusy || held.hold == Hold::kStopped;
    if (held.hold == Hold::kBusy) not_held_why_ = BusyNote(path_, held.waited, false);
    if (held.hold == Hold::kStopped) not_held_why_ = path_ + ": not written, as the run is ending";
  }
  // Written only under the lock (or where there are no locks): an update written past another
  // program's lock would undo what that program writes meanwhile.
  if (not_held_) {
    error_ = not_held_why_;
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error_ = Problem(path_, "cannot write", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = Problem(path_, "cannot write", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    refused_ = true;
    return false;
  }
  const std::string target = WriteTarget(path_);
  // Decided by the mode bits as well as by access(): root may write any file, but one whose
  // owner cleared its write bits is kept as it is all the same.
  if ((st.st_mode & 0222) == 0) {
    error_ = path_ + ": read-only, so not rewritten";
    refused_ = true;
    return false;
  }
  if (!MayWrite(target)) {
    error_ = Problem(path_, "not rewritten", errno);
    refused_ = true;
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

std::string RecordFile::LockNote() const {
  if (lock_error_ == 0) return {};
  return Problem(path_, "cannot be locked", lock_error_) +
         "; games ending at the same time in other programs may be lost";
}

}  // namespace pentoro
