/*
 * Judges what a terminal can do from its type name, its terminfo entry as unibilium reads it, and
 * the locale of the environment, and turns a colour into SGR parameters for a given depth. The
 * queries share no state and can be called in any order; those that open an entry or a locale
 * release it before they return.
 */
#include "platform/terminal/TerminalColours.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string_view>

// unibilium's header has no C++ linkage of its own.
extern "C" {
#include <unibilium.h>
}

namespace pentoro {

bool TerminalAddressesCursor(const char* term) {
  if (!term || !*term) return true;  // nothing known: as an xterm
  unibi_term* info = unibi_from_term(term);
  if (!info) return true;
  // The string belongs to `info`, so it is tested before unibi_destroy frees it.
  const char* cup = unibi_get_str(info, unibi_cursor_address);
  const bool addressable = cup && *cup;
  unibi_destroy(info);
  return addressable;
}

bool TerminalHasColours(const char* term) {
  if (!term || !*term) return true;
  unibi_term* info = unibi_from_term(term);
  if (!info) return true;
  // Either capability is enough: the ANSI setaf or the older setf.
  const char* setaf = unibi_get_str(info, unibi_set_a_foreground);
  const char* setf = unibi_get_str(info, unibi_set_foreground);
  const bool colours = (setaf && *setaf) || (setf && *setf);
  unibi_destroy(info);
  return colours;
}

ColourDepth IndexedDepth(const char* term, bool have_256) {
  const std::string_view name = term ? term : "";
  // The name outweighs `have_256`: "xterm-16color" gives k16 even when that is true.
  if (!have_256 || name == "linux" || name.starts_with("linux-") || name.ends_with("-16color") ||
      name.ends_with("-8color"))
    return ColourDepth::k16;
  return ColourDepth::k256;
}

bool TerminalHasQuadrants(const char* term) {
  const std::string_view name = term ? term : "";
  return !(name == "linux" || name.starts_with("linux-"));
}

bool LocaleTakesUtf8() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;  // an unknown locale is C's
  const char* codeset = nl_langinfo_l(CODESET, locale);
  // The match is exact, case included, and is made before freelocale because the string may belong
  // to the locale.
  const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0);
  freelocale(locale);
  return utf8;
}

void AppendColourCode(std::string& out, ColourDepth depth, bool foreground, std::int32_t colour) {
  switch (depth) {
    case ColourDepth::kTrue:
      out += foreground ? "38;2;" : "48;2;";
      out += std::to_string((colour >> 16) & 0xFF) + ";" + std::to_string((colour >> 8) & 0xFF) +
             ";" + std::to_string(colour & 0xFF);
      return;
    case ColourDepth::k256:
      out += foreground ? "38;5;" : "48;5;";
      out += std::to_string(colour & 0xFF);
      return;
    case ColourDepth::k16: {
      // 30-37 / 40-47, and the bright ones as 90-97 / 100-107.
      const int index = colour & 15;
      // Colour 12 has index 12, so the base is 90 and the code 94, or 104 as a background.
      const int base = (foreground ? 30 : 40) + (index >= 8 ? 60 : 0);
      out += std::to_string(base + (index & 7));
      return;
    }
    case ColourDepth::kNone:
      return;
  }
}

}  // namespace pentoro
