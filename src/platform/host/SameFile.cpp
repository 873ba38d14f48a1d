// Telling whether two paths name one file.
#include "platform/host/SameFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace pentoro {

namespace {

// The most symbolic links followed, as the kernel allows.
constexpr int kMaxLinks = 40;

// Where `path` leads with every symbolic link followed, as an absolute path without "." or
// ".." (its last name need not exist); empty when its directory does not exist or the links
// loop.
std::string Resolved(std::string path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char* real = ::realpath((name == "." || name == ".." ? path : dir).c_str(), nullptr);
    if (!real) return {};
    std::string where(real);
    std::free(real);
    if (name == "." || name == "..") return where;
    where += (where == "/" ? "" : "/") + name;
    struct stat st {};
    if (::lstat(where.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return where;
    std::vector<char> target(PATH_MAX);
    const ssize_t n = ::readlink(where.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    const std::string to(target.data(), static_cast<std::size_t>(n));
    path = to.front() == '/' ? to : where.substr(0, where.rfind('/') + 1) + to;
  }
  return {};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  const std::string ra = Resolved(a);
  return !ra.empty() && ra == Resolved(b);
}

}  // namespace pentoro
