// What the fuzz targets share: a check that stops the run with a report libFuzzer keeps, and
// a scratch directory of the target's own that is removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace fuzz_support {

// Makes <tmp>/pentoro-fuzz-`name`-XXXXXX, removed when the process exits; with `enter`, it
// also becomes the current directory (the game opens "pentoro.cnf" there).
inline std::filesystem::path ScratchDirectory(const char* name, bool enter) {
  static std::filesystem::path dir;
  std::string templ =
      (std::filesystem::temp_directory_path() / ("pentoro-fuzz-" + std::string(name) + "-XXXXXX"))
          .string();
  if (!::mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  dir = templ;
  if (enter) std::filesystem::current_path(dir);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(dir, ignored);
  });
  return dir;
}

}  // namespace fuzz_support
