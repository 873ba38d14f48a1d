// The window's kept state: the file's parser on good and damaged contents, where the file
// lives, how it is written, and how a kept size is made to fit the desktop.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/WindowPlacement.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

namespace pentoro {
namespace {

namespace fs = std::filesystem;

TEST(WindowPlacementTest, ParsesWhatItWritesAndToleratesHandEdits) {
  const WindowPlacement placement{1000, 700, true};
  EXPECT_EQ(ParseWindowPlacement(FormatWindowPlacement(placement)), placement);
  EXPECT_EQ(ParseWindowPlacement("fullscreen=0\r\n\n  # mine\nheight = 480\r\nwidth=640\n"
                                 "scale=3\n"),  // a key of another version
            (WindowPlacement{640, 480, false}));
  EXPECT_EQ(ParseWindowPlacement("width=800\nheight=600"), (WindowPlacement{800, 600, false}));
}

TEST(WindowPlacementTest, DamagedContentsGiveNothing) {
  const std::string cases[] = {
      "",
      "width=800\n",                              // no height
      "width=800\nheight=\n",                     // empty value
      "width=eight\nheight=600\n",                // not a number
      "width=800px\nheight=600\n",                // trailing letters
      "width=-800\nheight=600\n",                 // negative
      "width=0\nheight=600\n",                    // zero
      "width=99999999999999\nheight=600\n",       // overflow
      "width=800\nheight=600\nfullscreen=yes\n",  // not 0 or 1
      "width=800\nheight=600\nfullscreen=2\n",
      "width 800\nheight=600\n",  // no '='
      std::string("width=8\0"
                  "00\nheight=600\n",
                  20),
      "\x89PNG\r\n\x1a\n",
  };
  for (const std::string& text : cases)
    EXPECT_FALSE(ParseWindowPlacement(text).has_value()) << text;
}

TEST(WindowPlacementTest, LivesUnderXdgConfigHomeElseTheHomeConfigDirectory) {
  EXPECT_EQ(WindowPlacementPath("/x/conf", "/home/a"), fs::path("/x/conf/pentoro/window"));
  EXPECT_EQ(WindowPlacementPath(nullptr, "/home/a"), fs::path("/home/a/.config/pentoro/window"));
  EXPECT_EQ(WindowPlacementPath("", "/home/a"), fs::path("/home/a/.config/pentoro/window"));
  // A relative XDG_CONFIG_HOME is not valid and is passed over.
  EXPECT_EQ(WindowPlacementPath("conf", "/home/a"), fs::path("/home/a/.config/pentoro/window"));
  EXPECT_EQ(WindowPlacementPath(nullptr, nullptr), fs::path());
  EXPECT_EQ(WindowPlacementPath(nullptr, "relative"), fs::path());
}

class WindowPlacementFileTest : public testing::Test {
 protected:
  void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  testing_support::ScratchDir scratch_{"pentoro-placement"};
  const fs::path dir_ = scratch_.Path();
};

TEST_F(WindowPlacementFileTest, SavedIntoANewDirectoryAndReadBack) {
  const fs::path path = dir_ / "config" / "pentoro" / "window";
  std::string error;
  ASSERT_TRUE(SaveWindowPlacement(path, {1100, 600, true}, error)) << error;
  EXPECT_EQ(LoadWindowPlacement(path), (WindowPlacement{1100, 600, true}));
  ASSERT_TRUE(SaveWindowPlacement(path, {640, 480, false}, error)) << error;
  EXPECT_EQ(LoadWindowPlacement(path), (WindowPlacement{640, 480, false}));
  // Written beside and renamed over: nothing else is left in the directory.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(WindowPlacementFileTest, MissingOddOrUnwritableFilesAreNoError) {
  EXPECT_FALSE(LoadWindowPlacement(dir_ / "none").has_value());
  EXPECT_FALSE(LoadWindowPlacement(dir_).has_value());  // a directory
  EXPECT_FALSE(LoadWindowPlacement(fs::path()).has_value());
  Write(dir_ / "long", "width=800\nheight=600\n" + std::string(10000, '#'));
  EXPECT_FALSE(LoadWindowPlacement(dir_ / "long").has_value());

  // Under a regular file (the tests run as root, so permissions would not stop them).
  Write(dir_ / "plain", "x");
  std::string error;
  EXPECT_FALSE(SaveWindowPlacement(dir_ / "plain" / "pentoro" / "window", {800, 600}, error));
  EXPECT_NE(error.find("plain/pentoro/window"), std::string::npos) << error;
  // Where the file should be there is a directory: the old one is not replaced.
  fs::create_directories(dir_ / "taken" / "window");
  EXPECT_FALSE(SaveWindowPlacement(dir_ / "taken" / "window", {800, 600}, error));
  EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "window"));
  EXPECT_FALSE(fs::exists(dir_ / "taken" / "window.new"));
}

TEST_F(WindowPlacementFileTest, WhatIsLeftUnderTheTemporaryNameIsNeitherFollowedNorABlock) {
  const fs::path path = dir_ / "pentoro" / "window";
  fs::create_directories(path.parent_path());
  const fs::path temporary = path.string() + ".new";
  // A link planted under the temporary name: its target is not written, and the file saved
  // is a file of its own.
  Write(dir_ / "victim", "untouched");
  fs::create_symlink(dir_ / "victim", temporary);
  std::string error;
  ASSERT_TRUE(SaveWindowPlacement(path, {1000, 700, false}, error)) << error;
  EXPECT_EQ(testing_support::ReadFile(dir_ / "victim"), "untouched");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(LoadWindowPlacement(path), (WindowPlacement{1000, 700, false}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));

  // A directory there (not empty) is left alone and saves go on around it.
  fs::create_directories(temporary / "inside");
  ASSERT_TRUE(SaveWindowPlacement(path, {800, 600, true}, error)) << error;
  EXPECT_EQ(LoadWindowPlacement(path), (WindowPlacement{800, 600, true}));
  EXPECT_TRUE(fs::is_directory(temporary / "inside"));
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 2) << "the file and the directory only";
}

TEST(WindowPlacementTest, AKeptSizeIsMadeToFitTheDesktop) {
  const WindowSize smallest{160, 120};
  const struct {
    WindowSize kept, available, fitted;
  } cases[] = {
      {{1000, 700}, {1280, 960}, {1000, 700}},   // fits
      {{2560, 1920}, {1280, 960}, {1280, 960}},  // a larger desktop before
      {{2000, 500}, {1280, 960}, {1280, 500}},   // each side on its own
      {{100, 50}, {1280, 960}, {160, 120}},      // below the window's minimum
      {{1000, 700}, {0, 0}, {1000, 700}},        // the desktop's size unknown
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitWindowSize(c.kept, c.available, smallest), c.fitted)
        << c.kept.width << "x" << c.kept.height;
}

}  // namespace
}  // namespace pentoro
