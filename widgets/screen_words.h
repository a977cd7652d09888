// The screen in words, from the program's own state, for describe_screen: a line for each
// part, so that a reader can be told just the lines that changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fp {

// The main screen: its two buttons.
std::string main_screen_words(const std::string& open_caption, const std::string& save_caption);

// The file dialog: its title; the names listed (count of them); the one lit under the pointer
// (an index, or -1); the text field's text, which the preview shows.
std::string dialog_words(const std::string& title, std::span<const std::string> names,
                         std::int32_t count, std::int32_t lit, const std::string& text);

}  // namespace fp
