// A hold on a shared file that a back end takes besides the file's own lock, where that lock
// does not reach everyone who shares the file: the page's storage is a copy of the file in
// each of the browser's tabs, saved to one store they all share. Taken before the file is read
// for an update, so that the read sees what the others saved; released when the file is
// closed.
#pragma once

namespace pentoro {

class FileHold {
 public:
  FileHold() = default;
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  virtual ~FileHold() = default;  // releases the hold

  // The file was written under the hold: called before the release, so that the write can be
  // passed on (saved where the others read it) while the hold still keeps them waiting.
  virtual void Written() {}
};

}  // namespace pentoro
