// The program's own frames, drawn in-process on a headless screen with the sleep taken out:
// the same widgets in the same order as the main loop and the file dialog call them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolbar.h"

namespace fp::bench {

inline constexpr std::int32_t kWidth = 640;
inline constexpr std::int32_t kHeight = 480;

// A fresh runtime with the program's screen on the named back-end, 30 text rows and font16
// from the demo directory, which becomes the working directory (fonts/ and the samples are
// there).
void open_program_screen(std::string_view backend = "headless");

struct MainScreen {
  std::array<Button, 2> toolbar;
};
MainScreen start_main_screen();
// One main-loop frame: the clearing box, get_mouse, poll_buttons.
void main_loop_frame(const MainScreen& screen);

struct Dialog {
  std::vector<std::string> names = std::vector<std::string>(101);
  std::int32_t count = 0;
  std::int32_t first = 0;
  std::string text;
};
// The dialog's opening: its frame, title, disc and the listing of fonts/.
Dialog open_dialog();
// One dialog frame, from read_key to unlock_screen (the Esc test and the sleep left out).
void dialog_frame(Dialog& dialog);

// The screen's palette indices after a main-loop frame and the dialog's opening and one frame
// previewing file (the frame the window would present).
std::vector<std::uint8_t> capture_dialog_frame(const std::string& file);

// Sample files of the demo directory, as the bench uses them.
inline constexpr const char* kBlockSample = "glyphs-fe.fnt";
inline constexpr const char* kBmpSample = "glyphs8.bmp";

}  // namespace fp::bench
