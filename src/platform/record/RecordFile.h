// Fixed-length record files ("pentoro.cnf"): records numbered from 1, no header, no line ends.
//
// Only records 1..record_count are read, whatever the file's size; records beyond the end read
// as blanks and a short last record is padded with blanks. A file larger than kMaxFileBytes is
// not one of these files: it reads as empty and is left alone.
//
// Writing replaces the file atomically (a temporary file beside it, flushed, renamed over it),
// keeping every byte that no written record covers: the bytes after record_count are copied
// across in chunks, never held whole. The rewrite respects the file as its owner left it:
//  - a file whose write bits are all clear, or that this user may not write, is not written;
//  - a file with more than one name (hard links), one that keeps its owner only this way, and
//    one in a directory that cannot take a new file are written in place;
//  - a symbolic link is followed (a dangling one gets its target created), the link kept.
//
// Concurrency: a file is held with an advisory lock on the file itself (flock), shared while it
// is read and exclusive while it is written. A file opened for update stays held exclusively
// from its reading to Close(), so that a read, change and write of one program never overlaps
// another's, and it is never written without the lock. A program waits for the lock while the
// one holding it makes progress: the wait gives up after kLockPatience without any change to
// the file, or after kLockLimit in all, or at once when a stop signal has come; an update then
// writes nothing (Close() fails, saying why), a read goes on without the lock (with a note in
// Error()). A rewrite gives the name to a new file, so a lock is always checked, once taken, to
// be on the file the name stands for now (and taken again if not). While held, the temporary
// file has one fixed name (path + ".tmp"; a stale one left by a kill is replaced, and one that
// cannot be removed, such as a directory, is stepped around with a name of its own). Where
// locks are not supported the open goes on without one (LockNote() says so) and the temporary
// file gets a unique name. SIGTERM, SIGINT and SIGHUP are held during the short write.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/host/FileHold.h"

namespace pentoro {

class RecordFile {
 public:
  static constexpr std::uint64_t kMaxFileBytes = 16u << 20;
  static constexpr std::chrono::seconds kLockPatience{10};
  static constexpr std::chrono::seconds kLockLimit{60};

  enum class Access {
    kRead,    // read now; a later Close() with records put writes them
    kUpdate,  // held exclusively from the read to Close()
  };

  // Opens `path`, creating it empty when it is missing, and reads records 1..record_count.
  // Never throws; a problem is kept in Error() (and the file then reads as empty).
  RecordFile(std::string path, std::size_t record_length, int record_count,
             Access access = Access::kRead);
  ~RecordFile();  // releases the file; records put and not closed are not written
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Record n (1-based) as exactly record_length bytes; blanks outside 1..record_count.
  std::string Get(int n) const;
  // Buffers record n (padded with blanks or cut to record_length); written by Close(). Records
  // outside 1..record_count are not written.
  void Put(int n, const std::string& text);
  // Writes the buffered records, if any, and releases the file. Returns false when writing
  // failed or the file refuses it (see Error()).
  bool Close();

  // Keeps `hold` (taken by the caller before this file was opened) until Close(), which tells
  // it of a successful write before releasing it; the destructor releases it without.
  void KeepHold(std::unique_ptr<FileHold> hold) { hold_ = std::move(hold); }

  // Whether the file's contents were read (false when it could not be, or is too large).
  bool Readable() const { return !unreadable_; }
  // The last Close() wrote nothing because the file refuses it: read-only, not this user's to
  // write, not readable, not a regular file. (Otherwise a failure may pass: the file held too
  // long by another program, a write that failed.)
  bool Refused() const { return refused_; }
  // One line when this file system refused the lock (no locks on it), else empty.
  std::string LockNote() const;
  // The last problem seen (empty when none): one line naming the file and the reason.
  const std::string& Error() const { return error_; }

 private:
  bool Write(const std::string& head);

  std::string path_;
  std::size_t record_length_;
  int record_count_;
  std::string head_;         // the bytes of records 1..record_count as read
  bool unreadable_ = false;  // reading failed: writing would lose bytes never seen
  int fd_ = -1;              // the file, open (and locked when locked_) while held
  bool locked_ = false;
  bool not_held_ = false;     // open for update, but the lock was not had: never written
  std::string not_held_why_;  // why, as Error() then says
  int lock_error_ = 0;        // errno of a lock the file system refused
  bool refused_ = false;
  std::map<int, std::string> pending_;
  std::unique_ptr<FileHold> hold_;
  std::string error_;
};

}  // namespace pentoro
