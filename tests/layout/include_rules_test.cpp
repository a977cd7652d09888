// The four subsystems include only downward (app -> widgets -> files -> platform), the
// runtime's core includes no back-end, and only the back-ends see their platform's libraries
// (SDL, libpng, emscripten).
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

// The folder of a source file in the layout's terms: "app", "widgets", "files", "platform"
// (the core, files directly in platform/, and the list of back-ends beside them),
// "platform/backends/NAME" for a back-end's own files, or kSharedKeys for the PC key table that
// back-ends share.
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
  return std::string(path.substr(0, path.find('/')));
}

// A header of the program's own, whichever brackets name it.
bool program_header(std::string_view header) {
  for (std::string_view top : {"app/", "widgets/", "files/", "platform/", "tests/"})
    if (header.starts_with(top)) return true;
  return false;
}

// "" when the source file may include the header, else why not.
std::string refusal(std::string_view file, std::string_view header, bool quoted) {
  const std::string from = folder_of(file);
  const bool in_backend = from.starts_with("platform/backends/");
  if (!quoted && !program_header(header)) {
    if (header.starts_with("SDL") && from != "platform/backends/sdl")
      return "SDL is the sdl back-end's alone";
    if (header == "png.h" && !in_backend) return "libpng is a back-end's";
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
  const std::string to = folder_of(header);
  if (to == from) return "";
  if (to == kSharedKeys && in_backend) return "";  // the table the PC back-ends share
  if (to.starts_with("platform/backends/")) return "a back-end's files are its own";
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
      {"files/load_block.cpp", "platform/runtime.h", true, true},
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
      {"platform/draw/view.cpp", "files/cp1251.h", true, false},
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
      {"platform/backends/pc_keys.cpp", "files/cp1251.h", true, false},
      {"platform/backends/sdl/sdl_backend.cpp", "emscripten/html5.h", false, false},
      {"platform/os/dir_listing_win32.cpp", "windows.h", false, true},
      {"files/file_bytes_win32.cpp", "io.h", false, true},
      {"platform/backends/win32/win32_input.h", "windows.h", false, true},
      {"platform/backends/headless/png_writer_win32.cpp", "wincodec.h", false, true},
      {"platform/os/dir_listing.cpp", "windows.h", false, false},
      {"files/file_bytes.cpp", "windows.h", false, false},
      {"platform/os/host_win32.cpp", "wincodec.h", false, false},
      {"app/main.cpp", "windows.h", false, false},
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
  for (const char* top : {"app", "widgets", "files", "platform"}) {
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
