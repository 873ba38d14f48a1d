// PNG files of picture regions and the kitty and iTerm2 commands that show them, and sixel
// images.
#include "platform/terminal/TerminalImage.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <unordered_map>
#include <vector>

namespace pentoro {

namespace {

// The largest base64 payload of one kitty command; longer images go in chunks.
constexpr std::size_t kKittyChunk = 4096;

// libpng hands over the encoded file piece by piece; the io pointer is the string that WritePng
// registered with png_set_write_fn.
void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// The string needs no flushing, but a null callback would make libpng fall back on its default,
// which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

// The colours of a region in order of first appearance, and each pixel's index among them;
// false when there are more than 256.
bool IndexColours(const std::uint8_t* rgb, std::size_t w, std::size_t h, std::size_t stride,
                  std::vector<std::uint32_t>& palette, std::vector<std::uint8_t>& indexes) {
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  palette.clear();
  // The indexes are packed w to a row, whatever the stride of the source.
  indexes.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* row = rgb + y * stride;
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t colour =
          std::uint32_t{row[3 * x]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x + 2];
      // For a colour already known the new number is ignored. A 257th colour would wrap to index 0
      // here, but the size check below returns before that index is used.
      auto [at, added] = index.try_emplace(colour, static_cast<std::uint8_t>(palette.size()));
      if (added) {
        // The palette and indexes are left partly filled on this path, so a caller must not use
        // them after false.
        if (palette.size() == 256) return false;
        palette.push_back(colour);
      }
      indexes[y * w + x] = at->second;
    }
  }
  return true;
}

// The rows to write, built before libpng runs so that nothing with a destructor lives across
// its longjmp.
struct PngRows {
  std::vector<png_color> palette;  // empty: RGB rows
  // Bits a sample in RGB rows, bits a pixel in indexed ones.
  int bit_depth = 8;
  std::size_t row_bytes = 0;
  std::vector<png_byte> bytes;
};

PngRows MakeRows(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  PngRows rows;
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> indexes;
  // Too many colours for a palette: the rows are copied as RGB without the source's stride
  // padding, and the empty palette tells WritePng which kind they are.
  if (!IndexColours(rgb, w, h, stride, colours, indexes)) {
    rows.row_bytes = w * 3;
    rows.bytes.resize(rows.row_bytes * h);
    for (std::size_t y = 0; y < h; ++y)
      std::copy_n(rgb + y * stride, rows.row_bytes, rows.bytes.data() + y * rows.row_bytes);
    return rows;
  }
  for (std::uint32_t c : colours)
    rows.palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                     static_cast<png_byte>(c)});
  // Packed indexes, as few bits a pixel as the palette needs.
  const std::size_t count = colours.size();
  // Five colours need 4 bits, so two pixels share a byte and a row 5 pixels wide takes 3 bytes.
  rows.bit_depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
  const std::size_t per_byte = 8 / static_cast<std::size_t>(rows.bit_depth);
  rows.row_bytes = (w + per_byte - 1) / per_byte;
  // Zeroed because the pixels are ORed in; unused bits at the end of a row stay 0.
  rows.bytes.assign(rows.row_bytes * h, 0);
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      // PNG puts the leftmost pixel in the highest bits: at 2 bits a pixel the shifts run 6, 4, 2,
      // 0.
      const std::size_t shift = 8 - static_cast<std::size_t>(rows.bit_depth) * (x % per_byte + 1);
      rows.bytes[y * rows.row_bytes + x / per_byte] |=
          static_cast<png_byte>(indexes[y * w + x] << shift);
    }
  return rows;
}

// On failure `out` may already hold part of a file; EncodePng clears it.
bool WritePng(const PngRows& rows, int width, int height, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> pointers(static_cast<std::size_t>(height));
  // libpng's row pointers are not const, hence the cast. They point into `rows`, which has to
  // outlive the write.
  for (std::size_t y = 0; y < pointers.size(); ++y)
    pointers[y] = const_cast<png_bytep>(rows.bytes.data() + y * rows.row_bytes);
  // With no error callback given, libpng reports an error by jumping back to this setjmp, so a
  // failure in any later call is cleaned up here, as is a missing info struct.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, WriteToString, FlushNothing);
  // Flat colours: the best compression costs little at these sizes, and the indexed rows
  // compress best unfiltered.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
               rows.bit_depth, rows.palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!rows.palette.empty()) {
    png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const std::uint8_t* rgb, int width, int height, std::size_t stride) {
  std::string out;
  // An empty string stands for both an empty picture and a failed encoding.
  if (width <= 0 || height <= 0) return out;
  const PngRows rows = MakeRows(rgb, width, height, stride);
  if (!WritePng(rows, width, height, out)) out.clear();
  return out;
}

void AppendBase64(std::string& out, const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts through unsigned char keep bytes from 0x80 up from being sign-extended over their
    // neighbours.
    const std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                            std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One byte left over gives two digits and two pads, two bytes give three digits and one pad. A
  // lone 0x4D becomes "TQ==".
  if (i < bytes.size()) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

void AppendKittyPng(std::string& out, const std::string& png, std::uint32_t id, int columns,
                    int rows) {
  std::string payload;
  AppendBase64(payload, png);
  // f=100: PNG; C=1: the cursor does not move; q=2: no answer, not even for an error.
  const std::string keys = "a=T,f=100,i=" + std::to_string(id) + ",c=" + std::to_string(columns) +
                           ",r=" + std::to_string(rows) + ",C=1,q=2";
  std::size_t at = 0;
  do {
    // The chunk size is a multiple of 4, so no base64 group is split between commands. A payload
    // of 10000 goes as 4096, 4096 and 1808.
    const std::size_t length = std::min(kKittyChunk, payload.size() - at);
    const bool more = at + length < payload.size();
    out += "\x1b_G";
    // Only the first command carries the keys; the later ones continue it with m alone, and m=0
    // marks the last.
    if (at == 0) out += keys + ",";
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, length);
    out += "\x1b\\";
    at += length;
  } while (at < payload.size());
}

void AppendKittyDelete(std::string& out, std::uint32_t id) {
  out += "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

void AppendItermPng(std::string& out, const std::string& png, int columns, int rows) {
  // `size` counts the PNG's bytes before base64. Width and height without a unit are in cells, and
  // the image is stretched to fill them exactly.
  out += "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
         ";width=" + std::to_string(columns) + ";height=" + std::to_string(rows) +
         ";preserveAspectRatio=0:";
  AppendBase64(out, png);
  out += '\a';
}

bool AppendSixel(std::string& out, const std::uint8_t* rgb, int width, int height,
                 std::size_t stride) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  const std::size_t h = static_cast<std::size_t>(std::max(height, 0));
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> indexes;
  // Negative sizes were raised to 0 above and are refused here too. Nothing has been appended yet,
  // so on false `out` is unchanged.
  if (w == 0 || h == 0 || !IndexColours(rgb, w, h, stride, palette, indexes)) return false;
  // Pixels not painted keep what is under them (P2=1); square pixels (1:1); the palette in
  // percents.
  out += "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h);
  // Rounds to the nearest percent: 170 gives 17127 / 255 = 67, and 255 gives 100.
  const auto percent = [](std::uint32_t c) { return std::to_string((c * 100 + 127) / 255); };
  for (std::size_t i = 0; i < palette.size(); ++i)
    out += "#" + std::to_string(i) + ";2;" + percent(palette[i] >> 16) + ";" +
           percent((palette[i] >> 8) & 0xFF) + ";" + percent(palette[i] & 0xFF);
  // One byte for each column of the band, bit 0 being its top row.
  std::vector<std::uint8_t> bits(w);
  std::vector<bool> used(palette.size());
  for (std::size_t top = 0; top < h; top += 6) {
    // Each band of six rows: one pass a colour that occurs in it, joined by carriage returns.
    const std::size_t rows = std::min<std::size_t>(6, h - top);
    std::fill(used.begin(), used.end(), false);
    for (std::size_t y = top; y < top + rows; ++y)
      for (std::size_t x = 0; x < w; ++x) used[indexes[y * w + x]] = true;
    bool first = true;
    for (std::size_t colour = 0; colour < palette.size(); ++colour) {
      if (!used[colour]) continue;
      std::fill(bits.begin(), bits.end(), 0);
      for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t x = 0; x < w; ++x)
          if (indexes[(top + r) * w + x] == colour) bits[x] |= static_cast<std::uint8_t>(1 << r);
      // A colour is drawn only in a band where it occurs, so at least one column is left after
      // trimming.
      std::size_t end = w;
      while (end > 0 && bits[end - 1] == 0) --end;  // nothing to paint at the end of the line
      // '$' returns to the left edge of the same band, so the next colour is laid over the columns
      // the earlier ones left unpainted.
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(colour);
      for (std::size_t x = 0; x < end;) {
        std::size_t run = 1;
        while (x + run < end && bits[x + run] == bits[x]) ++run;
        // Six bits give 0 to 63, sent as '?' to '~'. The first and third rows set make 5, which is
        // 'D'.
        const char c = static_cast<char>('?' + bits[x]);
        // A repeat costs at least three characters, so it is shorter only from a run of four on.
        if (run > 3)
          out += "!" + std::to_string(run) + c;
        else
          out.append(run, c);
        x += run;
      }
    }
    // '-' moves down to the next band and is left out after the last. A height of 14 makes bands
    // of 6, 6 and 2 rows with two of these between them.
    if (top + 6 < h) out += '-';
  }
  out += "\x1b\\";
  return true;
}

}  // namespace pentoro
