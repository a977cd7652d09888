// The ImGui peer's screen (Dear ImGui from Debian's libimgui-dev), shared by the peer program
// (bench/imgui_peer.cpp) and its headless frames in the benchmarks (bench/imgui_bench.cpp):
// the toolbar's two buttons on an empty screen and, in the dialog, a modal with the names in
// fonts/, a text field that has the keyboard, and two buttons. Bench only.
#pragma once

#include <string>
#include <vector>

namespace fp::peer {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;

struct Screen {
  bool dialog = false;
  std::vector<std::string> names;
  int selected = -1;
  char text[256] = {};
  bool focus_text = true;
};

// The ordinary files of fonts/ in the working directory, in directory order, as fontpick's
// dialog lists them.
std::vector<std::string> font_names();

// One frame's widgets, between ImGui::NewFrame and ImGui::Render.
void draw(Screen& screen);

}  // namespace fp::peer
