// A command line read word by word, the same way by every program of ours: an option is a word
// that starts with '-' (but is not "-" alone) before a "--"; a long option takes its value after
// '=' or as the next word.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace fp {

class CommandWords {
 public:
  explicit CommandWords(std::span<const std::string_view> args) : args_(args) {}

  // Moves to the next word; false when none is left. A "--" ends the options and is no word.
  bool next() {
    for (;;) {
      at_ = started_ ? at_ + 1 : 0;
      started_ = true;
      if (at_ >= args_.size()) return false;
      if (!options_done_ && args_[at_] == "--") {
        options_done_ = true;
        continue;
      }
      return true;
    }
  }
  std::string_view word() const { return args_[at_]; }
  // The current word's place among the arguments (after take_value: the value's word).
  std::size_t index() const { return at_; }
  bool is_option() const { return !options_done_ && word().starts_with("-") && word() != "-"; }
  // An option's name: the word, or its part before '=' in a long option.
  std::string_view name() const { return word().substr(0, value_at()); }
  // The value was given after '='.
  bool has_value() const { return value_at() != std::string_view::npos; }
  // The option's value, after '=' or else the next word (which it then takes); false when
  // there is none.
  bool take_value(std::string_view& value) {
    if (has_value()) {
      value = word().substr(value_at() + 1);
      return true;
    }
    if (at_ + 1 >= args_.size()) return false;
    value = args_[++at_];
    return true;
  }

 private:
  std::size_t value_at() const {
    return word().starts_with("--") ? word().find('=') : std::string_view::npos;
  }

  std::span<const std::string_view> args_;
  std::size_t at_ = 0;
  bool started_ = false;
  bool options_done_ = false;
};

}  // namespace fp
