// The names of the terminal's picture modes, as --terminal=MODE gives them: the program reads
// them without the terminal module, which shows them in its messages.
#include "platform/terminal/TerminalPicture.h"

namespace pentoro {

bool ParsePictureMode(std::string_view name, PictureMode& mode) {
  if (name == "symbols") return mode = PictureMode::kSymbols, true;
  if (name == "sixel") return mode = PictureMode::kSixel, true;
  if (name == "kitty") return mode = PictureMode::kKitty, true;
  if (name == "iterm") return mode = PictureMode::kIterm, true;
  if (name == "sextants") return mode = PictureMode::kSextants, true;
  return false;
}

const char* PictureModeName(PictureMode mode) {
  switch (mode) {
    case PictureMode::kSymbols:
      return "symbols";
    case PictureMode::kSixel:
      return "sixel";
    case PictureMode::kKitty:
      return "kitty";
    case PictureMode::kIterm:
      return "iterm";
    case PictureMode::kSextants:
      return "sextants";
  }
  return "symbols";
}

}  // namespace pentoro
