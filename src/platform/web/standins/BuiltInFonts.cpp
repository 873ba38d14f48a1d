// The web build's character tables, built into the module: the build takes the two tables out
// of Debian's vgabios ROM image (web/CMakeLists.txt, which checks the image's checksum) into
// FontTables.inc, and they are checked again here like tables read at run time.
#include <cstdint>

#include "platform/devices/Fonts.h"

namespace pentoro {

namespace {
#include "FontTables.inc"  // kBuiltIn8x8, kBuiltIn8x14
}  // namespace

std::optional<Fonts> Fonts::LoadDefault(std::string& error) {
  return FromTables(kBuiltIn8x8, kBuiltIn8x14, "the built-in character tables", error);
}

}  // namespace pentoro
