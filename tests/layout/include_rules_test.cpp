// The four subsystems include only downward (app -> widgets -> files -> platform) and of the
// runtime only the parts they use, the runtime's core includes no back-end, the tools share only
// the core's text tables, and only the files that need a system library see its headers (SDL, X11,
// libpng, zlib, FreeType, emscripten, Windows'). Every program include is written from the top of
// the tree.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

namespace fp::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSharedKeys = "platform/backends/pc_keys";
constexpr std::string_view kText = "platform/text";

// The folder of a source file in the layout's terms: "app", "widgets", "files", "tools",
// "platform" (the core: its face, its rooms, and the list of back-ends), kText for the core's
// header-only text tables that the tools share, "platform/backends/NAME" for a back-end's own
// files, or kSharedKeys for the PC key table that back-ends share.
std::string folder_of(std::string_view path) {
  constexpr std::string_view kBackends = "platform/backends/";
  if (path.starts_with(kBackends)) {
    const std::string_view rest = path.substr(kBackends.size());
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos)
      return std::string(kBackends) + std::string(rest.substr(0, slash));
    if (rest.starts_with("pc_keys.")) return std::string(kSharedKeys);
    return "platform";  // the list of back-ends is the core's, beside them
  }
  if (path.starts_with(std::string(kText) + "/")) return std::string(kText);
  return std::string(path.substr(0, path.find('/')));
}

// A header of the program's own, whichever brackets name it.
bool program_header(std::string_view header) {
  for (std::string_view top : {"app/", "widgets/", "files/", "platform/", "tools/", "tests/"})
    if (header.starts_with(top)) return true;
  return false;
}

// "" when a system header may be included by the file, else why not.
std::string system_refusal(std::string_view file, std::string_view header) {
  const std::string from = folder_of(file);
  const bool in_backend = from.starts_with("platform/backends/");
  if (header.starts_with("SDL") && from != "platform/backends/sdl")
    return "SDL is the sdl back-end's alone";
  if (header.starts_with("X11/") && from != "platform/backends/sdl")
    return "Xlib is the sdl back-end's alone";
  if (header == "png.h" && !in_backend && file != "tools/make_icon.cpp")
    return "libpng is a back-end's";
  if (header == "zlib.h" && file != "tools/psf_file.cpp" &&
      file != "tools/fontpick_make/font_glyphs.cpp")
    return "zlib is for reading font files in the tools";
  if ((header == "ft2build.h" || header.starts_with("freetype/")) &&
      file != "tools/fontpick_make/font_glyphs.cpp")
    return "FreeType is fontpick-make's font reader's alone";
  if (header.starts_with("emscripten") && from != "platform/backends/web")
    return "emscripten is the web back-end's alone";
  // Windows' headers: in the win32 back-end, and in the Windows form of an OS service
  // (NAME_win32.cpp beside NAME.cpp); its imaging component is a back-end's.
  constexpr std::array<std::string_view, 6> kWindowsHeaders = {
      "windows.h", "windowsx.h", "wincodec.h", "mmsystem.h", "io.h", "shellapi.h"};
  for (const std::string_view windows_header : kWindowsHeaders) {
    if (header != windows_header) continue;
    if (header == "wincodec.h" && !in_backend) return "WIC is a back-end's";
    if (from != "platform/backends/win32" && !file.ends_with("_win32.cpp"))
      return "Windows' headers are for the Windows forms of files";
  }
  return "";
}

// "" when the source file may include the header, else why not.
std::string refusal(std::string_view file, std::string_view header, bool quoted) {
  if (!program_header(header)) {
    // A quoted name that is not a path from the top of the tree ("../runtime.h",
    // "backends/sdl/sdl_surface.h", "view.h") is found beside the file first and would slip past
    // the include trees that hold the layers.
    if (quoted) return "a program header is named from the top of the tree";
    return system_refusal(file, header);
  }
  if (header.find("./") != std::string_view::npos) return "no . or .. in a program header's path";
  const std::string from = folder_of(file);
  const std::string to = folder_of(header);
  const bool in_backend = from.starts_with("platform/backends/");
  if (to == from) return "";
  // The text tables stand alone: the tools compile them without the rest of the core.
  if (from == kText) return "the text tables include only each other";
  if (from == "tools") return to == kText ? "" : "the tools share only the text tables";
  if (to == "tools") return "the tools are built apart from the program";
  if (to == kSharedKeys && in_backend) return "";  // the table the PC back-ends share
  if (to.starts_with("platform/backends/")) return "a back-end's files are its own";
  // The whole runtime is the core's and the back-ends': the program's code goes through the
  // platform operations, or includes the one part it uses, so touching another part's header
  // leaves it be.
  if (header == "platform/runtime.h" && (from == "app" || from == "widgets" || from == "files"))
    return "the program includes the runtime's part it uses, not the whole runtime";
  // Each subsystem may include the ones below it.
  constexpr std::array<std::string_view, 4> kOrder = {"platform", "files", "widgets", "app"};
  const auto rank = [&](const std::string& folder) -> int {
    if (folder.starts_with("platform")) return 0;
    for (std::size_t i = 0; i < kOrder.size(); ++i)
      if (kOrder[i] == folder) return static_cast<int>(i);
    return -1;
  };
  const int f = rank(from);
  const int t = rank(to);
  if (t < 0) return "not a header of the program's";
  if (t > f) return "includes upward";
  if (in_backend && t != 0) return "a back-end sees only the runtime";
  return "";
}

TEST(IncludeRules, TheRuleRefusesWhatCrossesALine) {
  struct Case {
    const char* file;
    const char* header;
    bool quoted;
    bool allowed;
  };
  const Case cases[] = {
      {"app/toolbar.cpp", "widgets/screen_rect.h", true, true},
      {"widgets/list_box.cpp", "files/load_block.h", true, true},
      {"files/bmp_reader.cpp", "platform/draw/drawing_parts.h", true, true},
      {"app/main_loop.cpp", "platform/runtime_fwd.h", true, true},
      {"files/load_block.cpp", "platform/runtime.h", true, false},
      {"widgets/file_dialog.cpp", "platform/runtime.h", true, false},
      {"app/main_loop.cpp", "platform/runtime.h", true, false},
      {"platform/draw/view.cpp", "platform/runtime.h", true, true},
      {"platform/screen.cpp", "platform/backend.h", true, true},
      {"platform/backends/backend_list.cpp", "platform/backend.h", true, true},
      {"platform/backends/sdl/sdl_backend.cpp", "platform/backends/sdl/sdl_keymap.h", true, true},
      {"platform/backends/sdl/sdl_backend.cpp", "platform/present/presenter.h", true, true},
      {"platform/backends/sdl/sdl_surface.h", "SDL.h", false, true},
      {"platform/backends/headless/png_writer.cpp", "png.h", false, true},
      {"widgets/list_box.cpp", "vector", false, true},
      {"platform/screen.cpp", "platform/backends/sdl/sdl_surface.h", true, false},
      {"platform/backends/backend_list.cpp", "platform/backends/headless/headless.h", true, false},
      {"platform/backends/headless/headless.cpp", "platform/backends/sdl/sdl_keymap.h", true,
       false},
      {"platform/backends/sdl/sdl_backend.cpp", "files/load_block.h", true, false},
      {"widgets/panel.cpp", "platform/backends/headless/headless.h", true, false},
      {"widgets/panel.cpp", "app/toolbar.h", true, false},
      {"files/bmp_reader.cpp", "widgets/panel.h", true, false},
      {"platform/draw/view.cpp", "files/load_block.h", true, false},
      {"app/main_loop.cpp", "tests/app/support.h", true, false},
      {"app/main_loop.cpp", "SDL.h", false, false},
      {"platform/input/input.cpp", "SDL_events.h", false, false},
      {"platform/backends/headless/headless.cpp", "SDL.h", false, false},
      {"files/file_bytes.cpp", "png.h", false, false},
      {"platform/backends/web/web_backend.cpp", "emscripten/html5.h", false, true},
      {"platform/backends/web/web_backend.cpp", "platform/backends/web/browser_keys.h", true, true},
      {"platform/backends/web/web_backend.cpp", "platform/backends/pc_keys.h", true, true},
      {"platform/backends/sdl/sdl_keymap.h", "platform/backends/pc_keys.h", true, true},
      {"platform/clock.cpp", "emscripten.h", false, false},
      // Angle brackets do not make a program header a system one.
      {"platform/backends/sdl/sdl_backend.cpp", "widgets/panel.h", false, false},
      {"platform/backends/headless/headless.cpp", "platform/runtime.h", false, true},
      // The shared key table is the back-ends', not the core's.
      {"platform/screen.cpp", "platform/backends/pc_keys.h", true, false},
      {"platform/backends/backend_list.cpp", "platform/backends/pc_keys.h", true, false},
      {"platform/backends/pc_keys.cpp", "platform/backends/pc_keys.h", true, true},
      {"platform/backends/pc_keys.cpp", "platform/types.h", true, true},
      {"platform/backends/pc_keys.cpp", "files/file_bytes.h", true, false},
      {"platform/backends/sdl/sdl_backend.cpp", "emscripten/html5.h", false, false},
      {"platform/os/dir_listing_win32.cpp", "windows.h", false, true},
      {"files/file_bytes_win32.cpp", "io.h", false, true},
      {"platform/backends/win32/win32_input.h", "windows.h", false, true},
      {"platform/backends/headless/png_writer_win32.cpp", "wincodec.h", false, true},
      {"platform/os/dir_listing.cpp", "windows.h", false, false},
      {"files/file_bytes.cpp", "windows.h", false, false},
      {"platform/os/host_win32.cpp", "wincodec.h", false, false},
      {"app/main.cpp", "windows.h", false, false},
      // Names that the compiler would find beside the file, past the include trees.
      {"platform/draw/view.cpp", "../runtime.h", true, false},
      {"platform/screen.cpp", "backends/sdl/sdl_surface.h", true, false},
      {"platform/backends/sdl/sdl_backend.cpp", "sdl_keymap.h", true, false},
      {"platform/draw/view.cpp", "platform/draw/../runtime.h", true, false},
      // System libraries where their one user is.
      {"platform/backends/sdl/x11_connection.cpp", "X11/Xlib.h", false, true},
      {"platform/screen.cpp", "X11/Xlib.h", false, false},
      {"platform/backends/headless/headless.cpp", "X11/Xutil.h", false, false},
      {"platform/screen.cpp", "SDL2/SDL.h", false, false},
      {"tools/psf_file.cpp", "zlib.h", false, true},
      {"files/file_bytes.cpp", "zlib.h", false, false},
      {"platform/backends/headless/png_writer.cpp", "zlib.h", false, false},
      {"tools/fontpick_make/font_glyphs.cpp", "ft2build.h", false, true},
      {"tools/fontpick_make/main.cpp", "ft2build.h", false, false},
      {"tools/fontpick_make/cell_layout.cpp", "freetype/freetype.h", false, false},
      // The tools share the text tables only; the tables stand alone.
      {"tools/make_font16.cpp", "platform/text/cp1251.h", true, true},
      {"tools/fontpick_make/options.cpp", "tools/psf_font.h", true, true},
      {"tools/make_builtin_glyphs.cpp", "platform/runtime.h", true, false},
      {"tools/make_font16.cpp", "files/block_reader.h", true, false},
      {"tools/fontpick_make/main.cpp", "platform/types.h", true, false},
      {"platform/text/cp1251.h", "platform/text/utf8.h", true, true},
      {"platform/text/utf8.h", "platform/types.h", true, false},
      {"platform/draw/draw_text.cpp", "platform/text/code_page_437.h", true, true},
      {"files/block_reader.cpp", "tools/font_image.h", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " includes " + c.header);
    EXPECT_EQ(refusal(c.file, c.header, c.quoted).empty(), c.allowed);
  }
}

TEST(IncludeRules, EverySourceOfTheProgramKeepsThem) {
  const fs::path root = FONTPICK_SOURCE_DIR;
  const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::size_t files = 0;
  std::string broken;
  for (const char* top : {"app", "widgets", "files", "platform", "tools"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
        continue;
      ++files;
      const std::string file = path.lexically_relative(root).generic_string();
      std::ifstream in(path);
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, m, include_line)) continue;
        const std::string why = refusal(file, m[2].str(), m[1].str() == "\"");
        if (!why.empty()) broken += file + ": " + m[2].str() + " (" + why + ")\n";
      }
    }
  }
  EXPECT_GT(files, 0u) << "no sources under " << root;
  EXPECT_EQ(broken, "");
}

}  // namespace
}  // namespace fp::test
