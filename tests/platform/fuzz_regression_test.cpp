// Inputs the fuzz targets (fuzz/) once failed on, kept in tests/data/fuzz/ and replayed here
// with the checks the targets make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/Script.h"

namespace pentoro {
namespace {

std::string FuzzInput(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(PENTORO_TEST_DATA) / "fuzz" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "missing " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A rejected script gets one line of message naming a position inside the text, with the
// script's own control bytes shown as escapes.
TEST(FuzzRegression, ScriptErrorsStayOnOneLine) {
  struct Case {
    const char* file;
    std::size_t position;
    const char* shown;  // how the bad token appears in the message
  } const cases[] = {
      {"script-newline-in-token", 0, "unknown token <\\n\\x00>"},
  };
  for (const Case& c : cases) {
    const std::string text = FuzzInput(c.file);
    Script tokens;
    ScriptError error;
    ASSERT_FALSE(ParseScript(text, tokens, error)) << c.file;
    EXPECT_EQ(error.position, c.position) << c.file;
    EXPECT_LT(error.position, text.size()) << c.file;
    EXPECT_EQ(error.message.find_first_of("\n\r"), std::string::npos) << c.file;
    EXPECT_NE(error.message.find(c.shown), std::string::npos) << c.file << ": " << error.message;
  }
  // The same escapes in the faces of <dice>.
  Script tokens;
  ScriptError error;
  ASSERT_FALSE(ParseScript("ab<dice 1 \x01\x7f>", tokens, error));
  EXPECT_EQ(error.position, 2u);
  EXPECT_NE(error.message.find("not '\\x01\\x7f'"), std::string::npos) << error.message;
}

}  // namespace
}  // namespace pentoro
