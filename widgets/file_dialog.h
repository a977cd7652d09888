#pragma once

#include <string>

namespace fp {

inline constexpr const char* kFontPattern = "fonts/*";   // FONT_PATTERN
inline constexpr const char* kConfirmResult = "OK.txt";  // CONFIRM_RESULT

// The modal file dialog: "OK.txt" when confirmed, "" when cancelled or closed with Esc. When
// confirmed, confirmed_text (if given) receives the name the text field holds.
std::string file_dialog(const std::string& title, const std::string& confirm_caption,
                        std::string* confirmed_text = nullptr);

}  // namespace fp
