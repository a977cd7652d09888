// The ImGui peer's frame headless, beside the program's own frames (bench/program_bench.cpp):
// the same screen built as its window builds it (ImGui's frame and draw lists) and drawn by
// SDL's software renderer into a 640 x 480 surface in memory, the renderer's command queue
// flushed, presented nowhere. The program's headless frame likewise ends with its pixels in
// memory; neither frame includes the way to a window. Both frames of the peer's loops are this
// one: the event-driven loop draws fewer of them, not cheaper ones. The "_lists" frames stop
// after ImGui's draw lists: the CPU's part where a GPU would draw the pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>

#include "backends/imgui_impl_sdlrenderer.h"
#include "bench_parts.h"
#include "imgui.h"
#include "imgui_screen.h"
#include "program_frames.h"

namespace fp::bench {

namespace {

// An ImGui context and a software renderer on a surface, for as long as one benchmark runs.
class PeerCanvas {
 public:
  PeerCanvas() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, peer::kWidth, peer::kHeight, 32,
                                              SDL_PIXELFORMAT_XRGB8888);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(peer::kWidth, peer::kHeight);
    io.DeltaTime = 0.001f;                     // fontpick's frame period
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);  // the pointer off every widget
    ImGui::StyleColorsDark();
    if (renderer_ != nullptr) ImGui_ImplSDLRenderer_Init(renderer_);
  }
  ~PeerCanvas() {
    if (renderer_ != nullptr) ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  PeerCanvas(const PeerCanvas&) = delete;
  PeerCanvas& operator=(const PeerCanvas&) = delete;

  bool ready() const { return renderer_ != nullptr; }

  // pixels false: ImGui's frame and draw lists alone, what a GPU renderer leaves to the CPU.
  void frame(peer::Screen& screen, bool pixels) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    peer::draw(screen);
    ImGui::Render();
    if (!pixels) {
      benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
      return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);  // no window: runs the queued drawing into the surface
    benchmark::DoNotOptimize(surface_->pixels);
    benchmark::ClobberMemory();
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// The peer's screen with the names of the program's bench directory and, in the dialog, file
// typed into the text field, as the program's dialog frame has it.
void peer_frame(benchmark::State& state, bool dialog, const char* file, bool pixels) {
  if (chdir(FONTPICK_DEMO_DIR) != 0) {
    state.SkipWithError("no demo directory");
    return;
  }
  PeerCanvas canvas;
  if (!canvas.ready()) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  peer::Screen screen;
  screen.dialog = dialog;
  screen.names = peer::font_names();
  std::snprintf(screen.text, sizeof screen.text, "%s", file);
  // The modal appears on its second frame, and the field takes the keyboard on the third.
  for (int i = 0; i < 3; ++i) canvas.frame(screen, true);
  for (auto _ : state) canvas.frame(screen, pixels);
}

}  // namespace

void register_peer(const Frames&) {
  benchmark::RegisterBenchmark("peer/main", peer_frame, false, "", true);
  benchmark::RegisterBenchmark("peer/dialog", peer_frame, true, kBlockSample, true);
  benchmark::RegisterBenchmark("peer/main_lists", peer_frame, false, "", false);
  benchmark::RegisterBenchmark("peer/dialog_lists", peer_frame, true, kBlockSample, false);
}

}  // namespace fp::bench
