// Key codes as the key tables' tests write them: an extended code (0xFF and a byte) or a typed
// character.
#pragma once

#include "platform/types.h"

namespace fp {

inline KeyCode ext(int code) {
  return KeyCode{kExtendedKey, static_cast<char>(code)};
}
inline KeyCode chr(int code) {
  return KeyCode(1, static_cast<char>(code));
}

}  // namespace fp
