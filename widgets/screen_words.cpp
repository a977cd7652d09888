/*
 * Composes the main screen's and the file dialog's descriptions from the arguments alone, reading
 * no widget state and drawing nothing.
 */
#include "widgets/screen_words.h"

namespace fp {

std::string main_screen_words(const std::string& open_caption, const std::string& save_caption) {
  return "fontpick: the main screen, with the buttons \"" + open_caption + "\" and \"" +
         save_caption + "\"; Esc ends fontpick.";
}

std::string dialog_words(const std::string& title, std::span<const std::string> names,
                         std::int32_t count, std::int32_t lit, const std::string& text) {
  std::string out = "The dialog \"" + title + "\": pick a name or type one; Esc closes it.\n";
  // A negative count becomes 0 before the cast, which would turn -1 into a huge size.
  const auto shown = static_cast<std::size_t>(count > 0 ? count : 0);
  out += "Listed, " + std::to_string(shown) + (shown == 1 ? " name: " : " names: ");
  for (std::size_t i = 0; i < shown && i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  out += ".\nLit: ";
  // An index outside names, -1 included, gives "none" instead of reading past the span.
  out += lit >= 0 && static_cast<std::size_t>(lit) < names.size()
             ? names[static_cast<std::size_t>(lit)]
             : std::string("none");
  // The quotes keep typed text apart from the blank case: a field holding the word empty shows it
  // quoted.
  out += ".\nThe field: " + (text.empty() ? std::string("empty") : "\"" + text + "\"") + ".\n";
  out += "Preview: " + (text.empty() ? std::string("none") : text) + ".";
  return out;
}

}  // namespace fp
