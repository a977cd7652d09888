// The Win32 presentation step's parts, in a real window: converting changed rows into the
// 32-bit DIB section and copying them to the window (what the back-end does), against drawing
// an 8-bit DIB with its palette through StretchDIBits (the alternative), and against a memcpy
// of the converted frame (the floor). Whole frames and a 16-row band; interleaved rounds,
// medians and ranges in microseconds. Usage: present_bench.exe [ROUNDS]
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/present/presenter.h"
#include "platform/runtime.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBand = 16;
constexpr int kRepeats = 50;  // calls per timing

double now_us() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

struct Case {
  Case(std::string n, std::function<void()> r) : name(std::move(n)), run(std::move(r)) {}
  std::string name;
  std::function<void()> run;
  std::vector<double> times;
};

LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  SetProcessDPIAware();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"present.bench";
  RegisterClassExW(&wc);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT r{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  const HWND window =
      CreateWindowExW(0, wc.lpszClassName, L"present_bench", style, 0, 0, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  const HDC dc = GetDC(window);

  // The screen: the dialog-like mix of a few colours, and the default palette.
  std::vector<std::uint8_t> indices(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i)
    indices[i] = static_cast<std::uint8_t>((i / 7 + i / kWidth) % 16);
  const fp::Palette& palette = fp::default_palette();
  std::array<std::uint32_t, 256> lut{};
  for (int i = 0; i < 256; ++i)
    lut[i] =
        (std::uint32_t{palette[i].r} << 16) | (std::uint32_t{palette[i].g} << 8) | palette[i].b;

  // The back-end's way: a top-down XRGB8888 DIB section in a memory DC.
  BITMAPINFO info32{};
  info32.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP section = CreateDIBSection(memory, &info32, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(memory, section);
  auto* frame = static_cast<std::uint32_t*>(bits);

  // The alternative: the indices themselves as an 8-bit DIB with the palette.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info8{};
  info8.header = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int i = 0; i < 256; ++i) info8.colours[i] = {palette[i].b, palette[i].g, palette[i].r, 0};

  std::vector<std::uint32_t> copy(kWidth * kHeight);
  const auto convert_rows = [&](int first, int count) {
    for (int y = first; y < first + count; ++y)
      fp::convert_row(indices.data() + y * kWidth, frame + y * kWidth, kWidth, lut);
  };
  std::vector<Case> cases = {
      {"floor: memcpy of the 1.2 MB converted frame",
       [&] { std::memcpy(copy.data(), frame, copy.size() * 4); }},
      {"32-bit: convert the frame into the DIB section + BitBlt",
       [&] {
         convert_rows(0, kHeight);
         BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
         GdiFlush();
       }},
      {"32-bit: BitBlt of the frame alone",
       [&] {
         BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
         GdiFlush();
       }},
      {"8-bit: StretchDIBits of the frame with its palette",
       [&] {
         StretchDIBits(dc, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, indices.data(),
                       reinterpret_cast<BITMAPINFO*>(&info8), DIB_RGB_COLORS, SRCCOPY);
         GdiFlush();
       }},
      {"32-bit: a 16-row band, converted + BitBlt",
       [&] {
         convert_rows(200, kBand);
         BitBlt(dc, 0, 200, kWidth, kBand, memory, 0, 200, SRCCOPY);
         GdiFlush();
       }},
      {"8-bit: a 16-row band through StretchDIBits",
       [&] {
         // Bottom-up source rows counted from the DIB's start; top-down: row 200 is row 200.
         StretchDIBits(dc, 0, 200, kWidth, kBand, 0, 200, kWidth, kBand, indices.data(),
                       reinterpret_cast<BITMAPINFO*>(&info8), DIB_RGB_COLORS, SRCCOPY);
         GdiFlush();
       }},
  };
  for (Case& c : cases) c.run();  // warm-up
  for (int round = 0; round < rounds; ++round) {
    for (Case& c : cases) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      const double start = now_us();
      for (int i = 0; i < kRepeats; ++i) c.run();
      c.times.push_back((now_us() - start) / kRepeats);
    }
  }
  const double floor_median = [&] {
    std::vector<double> t = cases[0].times;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  }();
  std::printf("%-58s %9s %19s %8s\n", "case (us per call)", "median", "range", "ratio");
  for (Case& c : cases) {
    std::sort(c.times.begin(), c.times.end());
    const double median = c.times[c.times.size() / 2];
    std::printf("%-58s %9.1f %8.1f-%-10.1f %7.2f\n", c.name.c_str(), median, c.times.front(),
                c.times.back(), median / floor_median);
  }
  // What sleep_ms(1) waits: Sleep(1) alone, then with the 1 ms timer period the back-end asks for.
  for (const bool period : {false, true}) {
    if (period) timeBeginPeriod(1);
    std::vector<double> waits;
    for (int i = 0; i < 200; ++i) {
      const double start = now_us();
      Sleep(1);
      waits.push_back(now_us() - start);
    }
    if (period) timeEndPeriod(1);
    std::sort(waits.begin(), waits.end());
    std::printf("Sleep(1)%-50s %9.1f %8.1f-%-10.1f\n",
                period ? " with timeBeginPeriod(1)" : " without timeBeginPeriod", waits[100],
                waits.front(), waits.back());
  }
  std::fflush(stdout);
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return 0;
}
