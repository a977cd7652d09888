// Writing the tools' outputs: whole files, and block files around a payload.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fp {

// Writes `bytes` to a temporary name and renames it over `path`, so an interrupted build
// never leaves a half-written file that looks up to date. Prints and returns false on failure.
bool write_output_file(const std::string& path, std::span<const std::uint8_t> bytes);

// Block file, 0xFE form: magic, LE u32 length, payload.
std::vector<std::uint8_t> block_file_fe(std::span<const std::uint8_t> payload);

// Block file, 0xFD form: magic, 4 bytes the reader skips, LE u16 length, payload (<= 65535).
std::vector<std::uint8_t> block_file_fd(std::span<const std::uint8_t> payload);

}  // namespace fp
