// Bytes the terminal front end writes for two updates, from pictures the headless game draws:
// a key press that rolls and draws the dice (every picture from the key to the last die), and
// one second of the five-alike banner (a picture every 1/60 s, the terminal's most frequent
// update). In symbol mode at 80x25 and 160x50 cells (true colour and 256 colours) and in the
// pixel modes, with the whole board's first picture as well. Goals: a dice redraw under 16 KB
// in symbol mode; in kitty mode at 80x25 with 9x18-pixel cells a dice redraw under 40 KB and
// the whole board under 60 KB.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/TerminalPicture.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using namespace pentoro;

namespace {

struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
};

Frame ReadPng(const fs::path& path) {
  Frame f;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return f;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return f;
  f.width = static_cast<int>(image.width), f.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    f.rgb.push_back(static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
  return f;
}

// Pictures of a headless run: `before` is typed first, then `keys` followed by `count` shots
// taken `step` virtual seconds apart.
std::vector<Frame> Frames(const fs::path& dir, const std::string& before, const std::string& keys,
                          int count, double step) {
  std::string script = before + "<shot f0.png>" + keys;
  for (int i = 1; i <= count; ++i)
    script += "<wait " + std::to_string(step) + "><shot f" + std::to_string(i) + ".png>";
  const std::string command = "cd '" + dir.string() +
                              "' && '" PENTORO_BINARY "' --headless --seed 1 --keys '" + script +
                              "' 2>/dev/null";
  std::vector<Frame> frames;
  if (std::system(command.c_str()) != 0) return frames;
  for (int i = 0; i <= count; ++i)
    frames.push_back(ReadPng(dir / ("f" + std::to_string(i) + ".png")));
  return frames;
}

// Bytes written for the first picture of `frame` on a cleared terminal.
std::size_t WholeBytes(PictureMode mode, bool truecolor, const TerminalSize& size,
                       const Frame& frame) {
  TerminalPicture picture(mode, truecolor);
  picture.SetLayout(picture.LayoutFor(size));
  std::string out;
  picture.Update(frame.rgb, frame.width, frame.height, out);
  return out.size();
}

// Bytes written for frames [first, last], after the picture was shown whole at `first - 1`.
std::size_t Bytes(PictureMode mode, bool truecolor, const TerminalSize& size,
                  const std::vector<Frame>& frames, std::size_t first, std::size_t last) {
  TerminalPicture picture(mode, truecolor);
  picture.SetLayout(picture.LayoutFor(size));
  std::string out;
  picture.Update(frames[first - 1].rgb, frames[first - 1].width, frames[first - 1].height, out);
  std::size_t total = 0;
  for (std::size_t i = first; i <= last && i < frames.size(); ++i) {
    out.clear();
    picture.Update(frames[i].rgb, frames[i].width, frames[i].height, out);
    total += out.size();
  }
  return total;
}

}  // namespace

int main() {
  const testing_support::ScratchDir scratch("pentoro-bench");
  const fs::path& dir = scratch.Path();
  const std::string setup = "1Ann<Enter>n";
  // The roll: every picture over its first half second (the dice are drawn within it).
  const std::vector<Frame> roll = Frames(dir, setup, "<dice 6 2 3 4 1>R", 30, 1.0 / 60);
  // The banner: its second second, after a second of it.
  const std::vector<Frame> banner = Frames(dir, setup, "<dice 5 5 5 5 5>R", 120, 1.0 / 60);
  if (roll.size() < 31 || banner.size() < 121 || roll[0].width == 0) {
    std::printf("terminal bytes: the headless run failed\n");
    return 1;
  }
  const struct {
    const char* name;
    PictureMode mode;
    bool truecolor;
    TerminalSize size;
  } cases[] = {
      // The text grid from bare pixels (blocks only: no text to read), as many cells anywhere.
      {"symbols  text grid, true colour", PictureMode::kSymbols, true, {80, 25, 0, 0}},
      {"symbols  text grid, 256 colours", PictureMode::kSymbols, false, {80, 25, 0, 0}},
      {"sextants  80x25 true colour", PictureMode::kSextants, true, {80, 25, 0, 0}},
      {"sextants 160x50 true colour", PictureMode::kSextants, true, {160, 50, 0, 0}},
      {"sextants  80x25 256 colours", PictureMode::kSextants, false, {80, 25, 0, 0}},
      {"sextants 160x50 256 colours", PictureMode::kSextants, false, {160, 50, 0, 0}},
      {"sixel    80x25 (640x400 px)", PictureMode::kSixel, true, {80, 25, 640, 400}},
      {"sixel   160x50 (1280x800 px)", PictureMode::kSixel, true, {160, 50, 1280, 800}},
      {"sixel    80x25 (720x450 px)", PictureMode::kSixel, true, {80, 25, 720, 450}},
      {"kitty    80x25 (720x450 px)", PictureMode::kKitty, true, {80, 25, 720, 450}},
      {"kitty   160x50 (1280x800 px)", PictureMode::kKitty, true, {160, 50, 1280, 800}},
      {"iterm    80x25 (720x450 px)", PictureMode::kIterm, true, {80, 25, 720, 450}},
      {"iterm   160x50 (1280x800 px)", PictureMode::kIterm, true, {160, 50, 1280, 800}},
  };
  for (const auto& c : cases) {
    const std::size_t whole = WholeBytes(c.mode, c.truecolor, c.size, roll[0]);
    const std::size_t dice = Bytes(c.mode, c.truecolor, c.size, roll, 1, 30);
    const std::size_t second = Bytes(c.mode, c.truecolor, c.size, banner, 61, 120);
    std::printf(
        "terminal bytes: %s: whole board %zu bytes, dice redraw %zu bytes, one second of the "
        "banner %zu bytes\n",
        c.name, whole, dice, second);
  }
  return 0;
}
