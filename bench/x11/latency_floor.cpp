// The floor of the input latency probe: a minimal SDL program that repaints the moment an
// event arrives, with the same window size and the same probe pixels as fontpick (the first
// toolbar button lit under the pointer, the dialog frame on a click there and gone on Esc, a
// typed "w" in the text field's first cell and gone on BackSpace). Ends on SIGTERM.
#include <SDL.h>

#include <cstdint>

namespace {

struct Painter {
  SDL_Window* window;
  void fill(int x, int y, int w, int h, std::uint32_t rgb) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const SDL_Rect rect{x, y, w, h};
    SDL_FillRect(surface, &rect,
                 SDL_MapRGB(surface->format, (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    SDL_UpdateWindowSurfaceRects(window, &rect, 1);
  }
};

bool over_button(int x, int y) {
  return x >= 0 && x <= 71 && y >= 0 && y <= 19;
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("fontpick-floor", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  if (window == nullptr) return 1;
  Painter paint{window};
  paint.fill(0, 0, 640, 480, 0x000000);
  bool lit = false;
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        SDL_Quit();
        return 0;
      case SDL_MOUSEMOTION:
        if (over_button(event.motion.x, event.motion.y) != lit) {
          lit = !lit;
          paint.fill(0, 0, 72, 20, lit ? 0x00aaaa : 0x000000);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && over_button(event.button.x, event.button.y))
          paint.fill(19, 59, 602, 2, 0xaaaaaa);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE) paint.fill(19, 59, 602, 2, 0x000000);
        if (event.key.keysym.sym == SDLK_w) paint.fill(34, 412, 6, 16, 0xffffff);
        if (event.key.keysym.sym == SDLK_BACKSPACE) paint.fill(34, 412, 6, 16, 0x000000);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(window);
        break;
      default:
        break;
    }
  }
  SDL_Quit();
  return 0;
}
