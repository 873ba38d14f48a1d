// Fuzzes the game's high-score file handling: "pentoro.cnf" holds any bytes; a game on the
// headless platform loads it, enters the results of a finished game, draws the list and
// rewrites the file. The rewrite must hold records 1 to 19 whole, each the table entry and the
// average the game holds, and keep every byte after them.
//
// Input: byte 0 picks the adapter (bit 0), the sound (bit 1) and the number of players (the
// rest, 1..6); then three bytes a player (name, total); the rest is the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/machine/Platform.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 40;
constexpr std::size_t kWritten = 19 * kRecord;

fs::path g_dir;
std::optional<pentoro::Fonts> g_fonts;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names as the player set-up makes them (six characters), and a few the file may also hold.
const char* const kNames[] = {"ANN   ", "Bob   ", "PC    ", "      ",
                              "Zz9-+ ", "Old   ", "a     ", "\x8e\x99\x9a   "};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::ScratchDirectory("high", true);
  std::string error;
  g_fonts = pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
  if (!g_fonts) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool ega = (data[0] & 1) == 0;
  const bool sound = (data[0] & 2) != 0;
  const std::size_t players = 1 + (data[0] >> 2) % 6;
  const std::size_t header = 1 + 3 * players;
  if (size < header) return 0;
  const std::string original(reinterpret_cast<const char*>(data) + header, size - header);
  {
    std::ofstream out("pentoro.cnf", std::ios::binary | std::ios::trunc);
    out << original;
    out.close();
    FUZZ_CHECK(out.good());
  }

  pentoro::HeadlessOptions options;
  options.idle_seconds = 0.5;
  options.max_seconds = 600;
  pentoro::HeadlessBackend backend({}, options);
  pentoro::MachineConfig config;
  config.adapter = ega ? pentoro::Adapter::kEga : pentoro::Adapter::kCga;
  config.seed = 1;
  config.date = "07-04-1992";
  pentoro::Platform pc(backend, *g_fonts, config);
  pentoro::Game game(pc);
  pentoro::GameState& s = game.State();

  // The end of a game: the display set up, the list drawn on page 1 while page 0 is shown.
  s.ColorDisplay = ega ? 1 : 0;
  game.SetUpDisplay();
  s.SoundOn = sound ? 1 : 0;
  pc.Screen(s.ScreenMode, ega ? 1 : 0, 0);
  try {
    game.LoadHighScores();
    for (std::size_t p = 1; p <= players; ++p) {
      const std::uint8_t* d = data + 1 + 3 * (p - 1);
      s.ScoreCard[p][0] = kNames[d[0] % std::size(kNames)];
      const int total = (d[1] << 8 | d[2]) % 2000;
      s.ScoreCard[p][16] = pentoro::PadLeft(pentoro::NumberText(total), 5);
    }
    s.PlayerCount = static_cast<pentoro::single>(players);
    s.WinnerName = s.ScoreCard[1][0];
    game.UpdateHighScores();
  } catch (const pentoro::RunEnd&) {
  }

  const std::string bytes = ReadBytes("pentoro.cnf");
  FUZZ_CHECK(bytes.size() == std::max(kWritten, original.size()));
  if (original.size() > kWritten)
    FUZZ_CHECK(bytes.compare(kWritten, std::string::npos, original, kWritten) == 0);
  for (std::size_t n = 1; n <= 19; ++n) {
    FUZZ_CHECK(s.HighScoreName[n].size() == 30);
    FUZZ_CHECK(bytes.compare((n - 1) * kRecord, 30, s.HighScoreName[n]) == 0);
    const std::string tail = pentoro::PadRight(s.HighScoreTail[n], 10).substr(0, 10);
    FUZZ_CHECK(bytes.compare((n - 1) * kRecord + 30, 10, tail) == 0);
  }
  // No temporary file left beside it.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    (void)entry;
    ++entries;
  }
  FUZZ_CHECK(entries == 1);
  return 0;
}
