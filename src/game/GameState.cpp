// The game state's reset and its JSON dump, both from the one member table.
#include "game/GameState.h"

#include <charconv>

#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

// Writes the shortest digits that read back as the same float; widened to double first, 0.1f would
// come out as 0.10000000149011612.
void Put(std::string& out, single value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void Put(std::string& out, double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void Put(std::string& out, integer value) { out += std::to_string(value); }

void Put(std::string& out, const text& value) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (const char raw : value) {
    // Where char is signed, a byte above 0x7F would otherwise be negative, pass the control test
    // and index hex out of range.
    const auto c = static_cast<unsigned char>(raw);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += Cp437ToUtf8(c, false);
    }
  }
  out += '"';
}

// A table's elements are arrays, so this calls itself once per row; index 0 is written too.
template <typename T, std::size_t N>
void Put(std::string& out, const std::array<T, N>& values) {
  out += '[';
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ',';
    Put(out, values[i]);
  }
  out += ']';
}

void Key(std::string& out, const char* name) {
  // Length 1 means only the opening brace is there, so the first key gets no comma.
  out += out.size() > 1 ? ",\n\"" : "\"";
  out += name;
  out += "\":";
}

}  // namespace

std::string GameState::DumpJson(bool exited) const {
  std::string out = "{";
// The dots swallow array and table bounds, so one macro serves all three kinds and the member's
// type selects Put.
#define PENTORO_DUMP(type, name, ...) \
  Key(out, #name);                    \
  Put(out, name);
  PENTORO_GAME_STATE(PENTORO_DUMP, PENTORO_DUMP, PENTORO_DUMP)
#undef PENTORO_DUMP
  if (exited) {
    Key(out, "Exited");
    out += "true";
  }
  out += "}\n";
  return out;
}

}  // namespace pentoro
