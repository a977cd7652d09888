// Reading a console font from its file, gzip-compressed or plain; apart from the parser, which
// the page's converter also builds, where zlib is not at hand.
#include <zlib.h>

#include "tools/psf_font.h"

namespace fp {

namespace {

// Larger files than this are not console fonts; stops a runaway gzip stream.
constexpr std::size_t kMaxFontFileSize = 16u << 20;

}  // namespace

std::optional<PsfFont> read_psf_file(const std::string& path, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 14];
  for (;;) {
    const int got = gzread(file, chunk, sizeof chunk);
    if (got < 0) {
      gzclose(file);
      error = "cannot read " + path;
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxFontFileSize) {
      gzclose(file);
      error = path + " is too large for a console font";
      return std::nullopt;
    }
  }
  gzclose(file);
  auto font = parse_psf(bytes, error);
  if (!font) error = path + ": " + error;
  return font;
}

}  // namespace fp
