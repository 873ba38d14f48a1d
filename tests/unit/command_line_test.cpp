// The command line read flag by flag: where each flag's value comes from, and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"

namespace pentoro {
namespace {

// The argv of "pentoro ARGS...", ended by a null pointer as main's is.
class Argv {
 public:
  explicit Argv(std::vector<std::string> args) : text_(std::move(args)) {
    text_.insert(text_.begin(), "pentoro");
    for (std::string& t : text_) pointers_.push_back(t.data());
    pointers_.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(text_.size()); }
  char** Pointers() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

TEST(CommandLine, AValueAfterTheFirstEqualsSignOrInTheNextArgument) {
  Argv argv({"--seed=4", "--keys", "1A", "--date=1=2", "--trace=", "-x=1", "x=y", "--adapter",
             "--headless"});
  CommandLine args(argv.Count(), argv.Pointers());
  struct Expect {
    const char* flag;
    bool inline_value;
    const char* value;     // what Value() gives, nullptr where it is not asked for
    const char* argument;  // the argument as given
  };
  const Expect flags[] = {
      {"--seed", true, "4", "--seed=4"},
      {"--keys", false, "1A", "--keys"},
      {"--date", true, "1=2", "--date=1=2"},
      {"--trace", true, "", "--trace="},  // given, and empty
      {"-x=1", false, nullptr, "-x=1"},   // only a "--" flag has a value after '='
      {"x=y", false, nullptr, "x=y"},
      {"--adapter", false, "--headless", "--adapter"},  // the next argument, whatever it is
  };
  for (const Expect& e : flags) {
    ASSERT_TRUE(args.Next()) << e.flag;
    EXPECT_EQ(args.Flag(), e.flag);
    EXPECT_EQ(args.InlineValue().has_value(), e.inline_value) << e.flag;
    EXPECT_STREQ(args.Argument(), e.argument);
    if (!e.inline_value) args.NoValue();  // no usage error
    if (e.value) {
      EXPECT_EQ(args.Value(), e.value) << e.flag;
    }
  }
  EXPECT_FALSE(args.Next());
}

TEST(CommandLine, AMissingOrUnwantedValueIsAUsageError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Argv argv({"--idle"});
        CommandLine args(argv.Count(), argv.Pointers());
        args.Next();
        args.Value();
      },
      testing::ExitedWithCode(kUsageError),
      "^pentoro: flag --idle needs a value \\(see pentoro --help\\)\n$");
  EXPECT_EXIT(
      {
        Argv argv({"--headless=yes"});
        CommandLine args(argv.Count(), argv.Pointers());
        args.Next();
        args.NoValue();
      },
      testing::ExitedWithCode(kUsageError),
      "^pentoro: flag --headless takes no value \\(see pentoro --help\\)\n$");
}

}  // namespace
}  // namespace pentoro
