// The peer a user might pick instead of fontpick: the same screen built with Dear ImGui (Debian's
// libimgui-dev) on SDL2 and its SDL_Renderer back-end. Bench only, never part of the program.
//
//   fontpick_imgui_peer wait|poll main|dialog [--first-frame] [--at X,Y]
//
// wait: an event-driven loop (SDL_WaitEventTimeout): after an event a few frames, for ImGui
//   settles over two or three; then it sleeps until the next event, or in the dialog until the
//   next 0.2 s tick, when fontpick's text cursor blinks, so both change their picture as often.
// poll: ImGui's usual loop, a frame after another, presented with vsync asked for.
// main: the toolbar's two buttons on an empty screen. dialog: a modal over it with the names
//   in fonts/ (as fontpick lists them), a text field that has the keyboard, and two buttons.
// --first-frame: ends after presenting the first frame (the start-up comparison).
// --at X,Y: the window's place on the screen (out of the way of fontpick's).
//
// The renderer is SDL's choice; SDL_RENDER_DRIVER=software with
// SDL_FRAMEBUFFER_ACCELERATION=0 draws into the plain window surface, as fontpick presents.
// ImGui's default font has no Cyrillic glyphs: the captions are the Latin words.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "imgui.h"
#include "imgui_screen.h"

namespace {

constexpr Uint32 kBlinkMs = 200;
// ImGui finishes hover and press states over the frames after an event.
constexpr int kSettleFrames = 3;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s wait|poll main|dialog [--first-frame]\n", argv[0]);
    return 2;
  }
  const bool wait = std::strcmp(argv[1], "wait") == 0;
  fp::peer::Screen screen;
  screen.dialog = std::strcmp(argv[2], "dialog") == 0;
  screen.names = fp::peer::font_names();
  bool first_frame_only = false;
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--first-frame") == 0) first_frame_only = true;
    if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return 2;
    }
  }

  // The keyboard stays with fontpick's window, which the bench drives beside this one.
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("imgui-peer", x, y, fp::peer::kWidth, fp::peer::kHeight, 0);
  if (window == nullptr) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) return 1;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);

  bool running = true;
  int settle = kSettleFrames;
  Uint32 next_tick = SDL_GetTicks() + kBlinkMs;
  while (running) {
    SDL_Event event;
    bool have = false;
    if (wait && settle == 0) {
      if (screen.dialog) {
        const Uint32 now = SDL_GetTicks();
        const int timeout =
            SDL_TICKS_PASSED(now, next_tick) ? 0 : static_cast<int>(next_tick - now);
        have = SDL_WaitEventTimeout(&event, timeout) != 0;
      } else {
        have = SDL_WaitEvent(&event) != 0;
      }
    } else {
      have = SDL_PollEvent(&event) != 0;
    }
    while (have) {
      ImGui_ImplSDL2_ProcessEvent(&event);
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && !screen.dialog) {
        running = false;
      }
      settle = kSettleFrames;
      have = SDL_PollEvent(&event) != 0;
    }
    while (SDL_TICKS_PASSED(SDL_GetTicks(), next_tick)) next_tick += kBlinkMs;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    fp::peer::draw(screen);
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
    if (settle > 0) --settle;
    if (first_frame_only) running = false;
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
