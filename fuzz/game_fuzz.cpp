// Fuzzes the whole game: the input is a headless script that a short headless run plays from
// the start, in a directory of its own with no high-score file. The run must end (the game
// exits, the script runs out and the game idles, or the virtual time limit is reached) with
// no crash, no sanitizer report and no exception other than the end of the run, and leave the
// high-score file empty or with its 19 records.
//
// Input: byte 0 picks the adapter (bit 0: EGA or CGA; an MDA only ends the run at once), the
// mouse (bit 1 clear: a mouse) and the seed (the rest); the rest is the script. Scripts that do not
// parse are rejected (script_fuzz covers the parser). Snapshot tokens write to fixed names in the
// run's directory, whatever file they name. Alt+Space runs /bin/true as the command interpreter.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/Game.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/Script.h"
#include "platform/machine/Platform.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::optional<pentoro::Fonts> g_fonts;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::ScratchDirectory("game", true);
  // Never a real shell: the script's keys would be typed into it.
  ::setenv("COMSPEC", "/bin/true", 1);
  std::string error;
  g_fonts = pentoro::Fonts::Load(pentoro::Fonts::RomPath(), error);
  if (!g_fonts) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  pentoro::Script parsed;
  pentoro::ScriptError error;
  if (!pentoro::ParseScript(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), parsed,
                            error))
    return -1;
  using Kind = pentoro::ScriptToken::Kind;
  pentoro::Script script;
  for (std::size_t k = 0; k < parsed.size(); ++k) {
    pentoro::ScriptToken token = parsed[k];
    if (token.kind == Kind::kShot) token.file = "shot.png";
    if (token.kind == Kind::kText) token.file = "text.txt";
    if (token.kind == Kind::kState) token.file = "state.json";
    script.Add(token);
  }

  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(g_dir)) fs::remove_all(entry.path(), ignored);

  pentoro::MachineConfig config;
  config.adapter = (data[0] & 1) != 0 ? pentoro::Adapter::kCga : pentoro::Adapter::kEga;
  config.mouse = (data[0] & 2) == 0;
  config.seed = data[0] >> 2;
  config.date = "07-04-1992";
  pentoro::HeadlessOptions options;
  options.idle_seconds = 0.5;
  options.max_seconds = 30;

  pentoro::HeadlessBackend backend(std::move(script), options);
  pentoro::Platform pc(backend, *g_fonts, config);
  pentoro::Game game(pc);
  backend.SetStateDumper([&game] { return game.DumpState(); });
  int status = 0;
  try {
    game.ProgramEntry();
  } catch (const pentoro::RunEnd& end) {
    status = end.status;
  }
  backend.Finish(pc, status);

  const pentoro::GameState& s = game.State();
  FUZZ_CHECK(s.PlayerCount >= 0 && s.PlayerCount <= 6);
  FUZZ_CHECK(s.RollCount >= 0 && s.RollCount <= 3);
  if (fs::exists("pentoro.cnf")) {
    const auto file_size = fs::file_size("pentoro.cnf");
    FUZZ_CHECK(file_size == 0 || file_size == 19 * 40);
  }
  return 0;
}
