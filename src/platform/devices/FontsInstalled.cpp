// The native program's character tables: read at run time from the installed ROM image, so
// that the font data stays outside the binary. The web build, which has no such file, links
// tables built into its module instead (platform/web/standins/BuiltInFonts.cpp).
#include "platform/devices/Fonts.h"

namespace pentoro {

std::optional<Fonts> Fonts::LoadDefault(std::string& error) { return Load(RomPath(), error); }

}  // namespace pentoro
