#include "platform/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace pentoro {

namespace {

std::string Problem(const std::string& path, std::string_view what, int error) {
  return path + ": " + std::string(what) + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the whole file; returns errno on failure (0 on success), ENOENT when it is missing.
int ReadAll(const std::string& path, std::string& out) {
  // O_NONBLOCK keeps a FIFO in the file's place from hanging the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (error != 0) out.clear();
  return error;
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

// Errors of mkstemp that mean the directory cannot take a new file, while the file itself
// may still be writable.
bool DirectoryRefusesNewFile(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Writes `bytes` over the existing file without creating a new one: less safe than the
// rename, used only where no file can be created beside it.
bool WriteRecordFileInPlace(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Problem(path, "cannot open for writing", errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
            ::fsync(fd) == 0;
  if (!ok) error = Problem(path, "cannot write", errno);
  if (::close(fd) != 0 && ok) {
    error = Problem(path, "cannot write", errno);
    ok = false;
  }
  return ok;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`, so that the old
// contents survive any failure before the rename.
bool WriteRecordFileAtomically(const std::string& path, std::string_view bytes,
                               std::string& error) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    const int mkstemp_error = errno;
    if (DirectoryRefusesNewFile(mkstemp_error)) {
      if (WriteRecordFileInPlace(path, bytes, error)) return true;
      error += " (no temporary file either: " + std::string(std::strerror(mkstemp_error)) + ")";
      return false;
    }
    error = Problem(path, "cannot create a temporary file", mkstemp_error);
    return false;
  }

  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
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
    return false;
  }

  // Make the rename itself durable; a failure here leaves a complete file either way.
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

}  // namespace

RecordFile::RecordFile(std::string path, std::size_t record_length)
    : path_(std::move(path)), record_length_(record_length) {
  int error = ReadAll(path_, content_);
  if (error == ENOENT) {
    // A random-access open creates a missing file.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno != EEXIST) {
      error_ = Problem(path_, "cannot create", errno);
    }
    return;
  }
  if (error != 0) {
    error_ = Problem(path_, "cannot read", error);
    unreadable_ = true;
  }
}

std::string RecordFile::Get(int n) const {
  std::string record(record_length_, ' ');
  if (n < 1) return record;
  const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length_;
  if (offset < content_.size()) {
    const std::size_t count = std::min(record_length_, content_.size() - offset);
    record.replace(0, count, content_, offset, count);
  }
  return record;
}

void RecordFile::Put(int n, const std::string& text) {
  if (n < 1) return;
  std::string record = text.substr(0, record_length_);
  record.resize(record_length_, ' ');
  pending_[n] = std::move(record);
}

bool RecordFile::Close() {
  if (pending_.empty()) return true;
  if (unreadable_) {
    error_ = path_ + ": not rewritten, as it could not be read";
    return false;
  }
  std::string bytes = content_;
  for (const auto& [n, record] : pending_) {
    const std::size_t offset = static_cast<std::size_t>(n - 1) * record_length_;
    if (bytes.size() < offset + record_length_) bytes.resize(offset + record_length_, ' ');
    bytes.replace(offset, record_length_, record);
  }
  std::string error;
  if (!WriteRecordFileAtomically(WriteTarget(path_), bytes, error)) {
    error_ = error;
    return false;
  }
  content_ = std::move(bytes);
  pending_.clear();
  return true;
}

}  // namespace pentoro
