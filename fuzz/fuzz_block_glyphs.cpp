// Block file -> the 4096-byte glyph table, through the same core as load_block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/load_from_bytes.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  // Exactly 4096 bytes on the heap, so that AddressSanitizer sees one byte too many.
  std::vector<std::uint8_t> table(4096);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> before = table;

  const std::int32_t result = fp::load_from_bytes(file, table);

  if (!file.empty() && file[0] == fp::kBmpFirstByte) {
    fp::fuzz::check(result == 1, "a BMP into plain memory must give 1");
    fp::fuzz::check(table == before, "a BMP into plain memory changed it");
    return 0;
  }
  std::int32_t expected_result = 0;
  const std::vector<std::uint8_t> expected =
      fp::fuzz::expected_block(file, before, expected_result);
  fp::fuzz::check(result == expected_result, "block result");
  fp::fuzz::check(table == expected, "block bytes in the glyph table");
  return 0;
}
