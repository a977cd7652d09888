// The floor of the headless start-up: a minimal SDL program that opens a 640 x 480 window on
// the driver SDL_VIDEODRIVER names (offscreen in scripts/bench), shows one frame and ends.
#include <SDL.h>
#include <stddef.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  /* The plain window surface, as fontpick uses it: no OpenGL behind it. */
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("sdl-minimal", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
  if (window == NULL) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == NULL) return 1;
  SDL_FillRect(surface, NULL, 0);
  SDL_UpdateWindowSurface(window);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
