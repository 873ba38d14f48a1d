// UTF-8 text as the character cells of a text dump: one string per character.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The characters of `text`, each as its UTF-8 bytes (a lead byte and its continuation bytes;
// a stray byte is a character of its own).
std::vector<std::string> Utf8Cells(const std::string& text);

// `length` characters of `text` from character `first` (0-based).
std::string Utf8Slice(const std::string& text, std::size_t first, std::size_t length);

}  // namespace testing_support
