#include "platform/os/system_message.h"

#include <cstring>

namespace fp {

// The program leaves LC_MESSAGES alone: strerror speaks the C locale's English, in ASCII.
std::string system_message(unsigned long code) {
  return std::strerror(static_cast<int>(code));
}

}  // namespace fp
