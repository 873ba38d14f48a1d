// The advisor is a library of its own: it includes nothing of the game, the platform or SDL,
// and only its cache file (TableCache.cpp) reaches the operating system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(AdvisorLibrary, IncludesNothingOfTheGameOrThePlatform) {
  const std::filesystem::path dir = std::filesystem::path(PENTORO_SOURCE_DIR) / "src" / "advisor";
  const std::regex outside(R"(#include\s*[<"](game|rules|computer|screen|platform|cli)/)");
  const std::regex system(R"(#include\s*<(SDL|unistd\.h|fcntl\.h|sys/|dirent\.h|pthread\.h))");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    const bool cache = entry.path().filename() == "TableCache.cpp";
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
      ++line_number;
      const std::string where =
          entry.path().filename().string() + ":" + std::to_string(line_number);
      EXPECT_FALSE(std::regex_search(line, outside)) << where << ": " << line;
      EXPECT_FALSE(!cache && std::regex_search(line, system)) << where << ": " << line;
    }
    ++files;
  }
  EXPECT_GE(files, 10);
}

}  // namespace
