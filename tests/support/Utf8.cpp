/*
 * Splits UTF-8 text by lead byte alone; slicing counts the resulting cells, not bytes.
 */
#include "support/Utf8.h"

namespace testing_support {

std::vector<std::string> Utf8Cells(const std::string& text) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // substr clips at the end, so a truncated last character gives a shorter cell.
    cells.push_back(text.substr(i, n));
    i += n;
  }
  return cells;
}

std::string Utf8Slice(const std::string& text, std::size_t first, std::size_t length) {
  const std::vector<std::string> cells = Utf8Cells(text);
  std::string out;
  // Past the last cell this stops early, giving a shorter or empty string.
  for (std::size_t i = first; i < cells.size() && length > 0; ++i, --length) out += cells[i];
  return out;
}

}  // namespace testing_support
