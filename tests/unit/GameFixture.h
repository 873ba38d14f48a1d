// A Game on the headless platform, for tests that set state, call a routine and look.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/Game.h"
#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

namespace testing_support {

// `length` characters of the text dump's row from `column`, both 1-based.
inline std::string DumpAt(const std::string& dump, int row, int column, std::size_t length) {
  std::size_t at = 0;
  for (int r = 1; r < row; ++r) at = dump.find('\n', at) + 1;
  auto next = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(dump[i]);
    return i + (c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
  };
  for (int c = 1; c < column; ++c) at = next(at);
  std::size_t end = at;
  for (std::size_t n = 0; n < length; ++n) end = next(end);
  return dump.substr(at, end - at);
}

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(pentoro::Adapter adapter = pentoro::Adapter::kEga) {
    std::string error;
    fonts_ = pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
    if (!fonts_) throw std::runtime_error(error);
    backend_ = std::make_unique<pentoro::HeadlessBackend>(std::vector<pentoro::ScriptToken>{},
                                                          pentoro::HeadlessOptions{});
    pentoro::MachineConfig config;
    config.adapter = adapter;
    config.seed = 1;
    pc_ = std::make_unique<pentoro::Platform>(*backend_, *fonts_, config);
    game_ = std::make_unique<pentoro::Game>(*pc_);
  }

  pentoro::GameState& S() { return game_->State(); }
  pentoro::Game& G() { return *game_; }
  pentoro::Platform& Pc() { return *pc_; }

  std::optional<pentoro::Fonts> fonts_;
  std::unique_ptr<pentoro::HeadlessBackend> backend_;
  std::unique_ptr<pentoro::Platform> pc_;
  std::unique_ptr<pentoro::Game> game_;
};

}  // namespace testing_support
