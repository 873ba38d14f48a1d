// Fixed-length record files ("pentoro.cnf"): records numbered from 1, no header, no line ends.
// Records beyond the end read as blanks; a short last record is padded with blanks. Writing
// replaces the file atomically (temporary file beside it, flushed, renamed over it), keeping
// every byte that no written record covers, so records after the written ones survive. Where
// the directory cannot take a new file but the file itself is writable, it is written in place.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace pentoro {

class RecordFile {
 public:
  // Opens `path`, creating it empty when it is missing. Never throws; a problem is kept in
  // Error() (and the file then reads as empty).
  RecordFile(std::string path, std::size_t record_length);

  // Record n (1-based) as exactly record_length bytes.
  std::string Get(int n) const;
  // Buffers record n (padded with blanks or cut to record_length); written by Close().
  void Put(int n, const std::string& text);
  // Writes the buffered records, if any. Returns false when writing failed (see Error()).
  bool Close();

  // The last problem seen (empty when none): one line naming the file and the reason.
  const std::string& Error() const { return error_; }

 private:
  std::string path_;
  std::size_t record_length_;
  std::string content_;      // the file's bytes as read
  bool unreadable_ = false;  // reading failed: writing would lose bytes never seen
  std::map<int, std::string> pending_;
  std::string error_;
};

}  // namespace pentoro
