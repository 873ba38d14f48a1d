// A Game on the headless platform, for tests that set state, call a routine and look.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/machine/Platform.h"
#include "support/Utf8.h"

namespace testing_support {

// `length` characters of the text dump's row from `column`, both 1-based.
inline std::string DumpAt(const std::string& dump, int row, int column, std::size_t length) {
  std::size_t at = 0;
  // Each pass moves `at` past one newline, so row 1 takes no pass and starts at offset 0. The dump
  // must hold at least `row` lines.
  for (int r = 1; r < row; ++r) at = dump.find('\n', at) + 1;
  // For a last row without a newline, find gives npos, and the oversized count makes substr take
  // the rest of the dump.
  return Utf8Slice(dump.substr(at, dump.find('\n', at) - at), static_cast<std::size_t>(column - 1),
                   length);
}

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(pentoro::Adapter adapter = pentoro::Adapter::kEga) {
    std::string error;
    fonts_ = pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
    // The ASSERT_ macros return from the function and so cannot be used in a constructor; the
    // throw fails the test here instead.
    if (!fonts_) throw std::runtime_error(error);
    backend_ =
        std::make_unique<pentoro::HeadlessBackend>(pentoro::Script{}, pentoro::HeadlessOptions{});
    pentoro::MachineConfig config;
    config.adapter = adapter;
    config.seed = 1;
    pc_ = std::make_unique<pentoro::Platform>(*backend_, *fonts_, config);
    game_ = std::make_unique<pentoro::Game>(*pc_);
  }

  pentoro::GameState& S() { return game_->State(); }
  pentoro::Game& G() { return *game_; }
  pentoro::Platform& Pc() { return *pc_; }

  // Members are destroyed in reverse order, so the game goes before the platform it was built on,
  // and the platform before its backend and fonts. Keep this order.
  std::optional<pentoro::Fonts> fonts_;
  std::unique_ptr<pentoro::HeadlessBackend> backend_;
  std::unique_ptr<pentoro::Platform> pc_;
  std::unique_ptr<pentoro::Game> game_;
};

}  // namespace testing_support
