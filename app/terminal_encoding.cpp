#include "app/terminal_encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <vector>

namespace fp {

std::string terminal_codeset() {
  return nl_langinfo(CODESET);
}

std::optional<std::string> cp1251_to(std::string_view name, const char* codeset) {
  iconv_t cd = iconv_open(codeset, "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(name);
  // No character of code page 1251 takes more than 4 bytes in any set iconv writes.
  std::vector<char> out(4 * in.size() + 16);
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  bool ok = iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
  // A stateful set ends in its initial shift state.
  ok = ok && iconv(cd, nullptr, nullptr, &out_at, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok || in_left != 0) return std::nullopt;
  return std::string(out.data(), out.size() - out_left);
}

}  // namespace fp
