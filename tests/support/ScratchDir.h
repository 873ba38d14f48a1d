// A directory of its own for one test: made fresh under $TMPDIR (else /tmp), removed with
// everything in it when the test passes, kept when the test has failed (and its path is
// printed, to look at what the run left behind).
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class ScratchDir {
 public:
  // `prefix` names the directory: <tmp>/<prefix>-XXXXXX. Throws when it cannot be made.
  explicit ScratchDir(const std::string& prefix = "pentoro-test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Keep the directory whatever the outcome.
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

}  // namespace testing_support
