// Pictures for the terminals' image protocols, made by the program itself: a region of RGB8
// pixels as a PNG file (indexed when it has at most 256 colours, which the board always has),
// that file wrapped as a kitty graphics command or an iTerm2 inline file, or the region as a
// sixel image in its own exact colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pentoro {

// `width` x `height` pixels of 3 bytes each, rows `stride` bytes apart, as a PNG file; empty
// when libpng fails.
std::string EncodePng(const std::uint8_t* rgb, int width, int height, std::size_t stride);

// Appends the base64 form of `bytes` (with padding).
void AppendBase64(std::string& out, const std::string& bytes);

// A kitty command that places `png` at the cursor, stretched over columns x rows cells, as
// image `id` (1 or more). The cursor stays where it is and the terminal does not answer.
void AppendKittyPng(std::string& out, const std::string& png, std::uint32_t id, int columns,
                    int rows);
// A kitty command that removes image `id`, its placements and its data, without an answer.
void AppendKittyDelete(std::string& out, std::uint32_t id);

// An iTerm2 inline file showing `png` at the cursor over exactly columns x rows cells.
void AppendItermPng(std::string& out, const std::string& png, int columns, int rows);

// A sixel image of `width` x `height` pixels of 3 bytes each, rows `stride` bytes apart, with
// a palette of exactly its colours; false (and nothing appended) when it has more than 256.
bool AppendSixel(std::string& out, const std::uint8_t* rgb, int width, int height,
                 std::size_t stride);

}  // namespace pentoro
