#include "tools/output_file.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace fp {

bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot rename %s to %s\n", tmp.c_str(), path.c_str());
    return false;
  }
  return true;
}

std::vector<std::uint8_t> block_file_fe(std::span<const std::uint8_t> payload) {
  if (payload.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("payload too long for a 0xFE block file");
  const auto n = static_cast<std::uint32_t>(payload.size());
  std::vector<std::uint8_t> out = {
      0xFE, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
      static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<std::uint8_t> block_file_fd(std::span<const std::uint8_t> payload) {
  if (payload.size() > std::numeric_limits<std::uint16_t>::max())
    throw std::length_error("payload too long for a 0xFD block file");
  const auto n = static_cast<std::uint16_t>(payload.size());
  std::vector<std::uint8_t> out = {
      0xFD, 0, 0, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace fp
