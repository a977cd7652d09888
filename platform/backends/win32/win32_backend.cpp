// The Win32 window back-end: a window of its own class, made, pumped and presented by one
// thread. That thread makes every window and GDI call; the program's thread only draws into
// the runtime's screen. The presenter converts changed rows straight into a 32-bit DIB section
// the size of the client area, which GDI then copies to the window, those rows only.
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/backends/win32/win32_input.h"
#include "platform/present/picture_layout.h"
#include "platform/present/presenter.h"
#include "platform/runtime.h"

namespace fp {
namespace {

constexpr std::chrono::milliseconds kPresentPeriod{10};
constexpr wchar_t kWindowClass[] = L"fontpick.screen";
constexpr UINT_PTR kModalLoopTimer = 1;
// After this many steps in a row that found nothing to do, the thread rests until a message
// comes or the program draws a change. Every kRestLook it looks itself, under the lock and
// without a step, in case the program drew and then held on without letting go of the lock
// again; after kLongestRest it steps once, and a quiet step rests again at once.
constexpr int kQuietStepsBeforeRest = 2;
constexpr std::chrono::milliseconds kRestLook{100};
constexpr std::chrono::milliseconds kLongestRest{1000};
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The running executable's file name without directory and extension.
std::wstring executable_title() {
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  return std::filesystem::path(path).stem().wstring();
}

std::string last_error_text() {
  return "error " + std::to_string(GetLastError());
}

class Win32Backend final : public Backend, private PresentTarget {
 public:
  // The clock runs from the start: the runtime reads it before start(), when a recording
  // begins, and every time after is measured from that reading.
  Win32Backend() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    ticks_per_second_ = static_cast<double>(frequency.QuadPart);
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~Win32Backend() override {
    stop();
    if (wake_ != nullptr) CloseHandle(wake_);
  }

  bool start(Runtime& rt) override {
    if (thread_.joinable()) return true;
    input_.type_cp1251_letters(rt.display.cp1251_letters);
    // Sleep(1) otherwise sleeps a whole scheduler tick, about 15.6 ms.
    timeBeginPeriod(1);
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    stopping_.store(false);
    thread_ = std::thread([this, &rt, &started] { run(rt, started); });
    const bool ok = result.get();
    if (!ok) {
      thread_.join();
      timeEndPeriod(1);
    }
    return ok;
  }

  std::string failure() const override { return failure_; }

  void stop() override {
    if (!thread_.joinable()) return;
    stopping_.store(true);
    PostThreadMessageW(thread_id_.load(), WM_NULL, 0, 0);  // wakes its wait, or its rest
    thread_.join();
    timeEndPeriod(1);
  }

  void sleep_ms(std::int32_t ms) override {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
  }

  // The performance counter, as the program's clock.
  double now_seconds() override {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / ticks_per_second_;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Presents every kPresentPeriod. Between steps the thread waits for messages and hands the
  // input they bring to the program as it arrives, so its effect is drawn by the next step.
  // After kQuietStepsBeforeRest steps in a row that found nothing to do, it rests
  // (platform/present/rest_watch.h): it waits for a message or the program's wake alone.
  void run(Runtime& rt, std::promise<bool>& started) {
    thread_id_.store(GetCurrentThreadId());
    rt_ = &rt;
    const bool ok = open_window(rt);
    started.set_value(ok);  // start() may return now: touch neither promise nor result again
    if (!ok) return;
    const bool recording = rt.input.recorder != nullptr;  // --record notes every step: no rest
    auto next = Clock::now();
    bool pump = true;
    int quiet_steps = 0;
    while (!stopping_.load()) {
      // A wait that just timed out saw no message: asking again costs a request to the window
      // system (under Wine, to its server) a step for nothing.
      const bool input = pump && pump_messages();
      const bool shown = presenter_.step(rt, *this);
      const bool quiet = !shown && !input && !input_taken_ && !recording;
      input_taken_ = false;
      quiet_steps = quiet ? quiet_steps + 1 : 0;
      if (quiet_steps >= kQuietStepsBeforeRest &&
          presenter_.start_rest(
              rt, [this] { SetEvent(wake_); }, kPresentPeriod)) {
        const Woken woken = rest(rt);
        if (woken == Woken::message) {
          // Taken as between two steps: the next step comes a period later.
          quiet_steps = 0;
          next = Clock::now() + kPresentPeriod;
          pump = !take_input_until(rt, next);
          continue;
        }
        // A change is presented at once; after the longest rest one step looks, and rests
        // again if it finds nothing.
        quiet_steps = woken == Woken::wake ? 0 : kQuietStepsBeforeRest - 1;
        next = Clock::now();
        pump = true;
        continue;
      }
      next += kPresentPeriod;
      const auto after = Clock::now();
      if (next < after) next = after;  // after a long wait for the lock, don't try to catch up
      pump = !take_input_until(rt, next);
    }
    close_window();
  }

  enum class Woken { message, wake, deadline };

  // Rests until a message comes, the program wakes the thread at a change (or stop() does), a
  // look of its own finds a change, or kLongestRest has passed; then the rest is over.
  Woken rest(Runtime& rt) {
    const auto longest = Clock::now() + kLongestRest;
    Woken woken = Woken::deadline;
    while (!stopping_.load()) {
      const auto now = Clock::now();
      const auto until = std::min(longest, now + kRestLook);
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
      const DWORD woke = MsgWaitForMultipleObjectsEx(
          1, &wake_, static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0)), QS_ALLINPUT,
          MWMO_INPUTAVAILABLE);
      if (woke == WAIT_OBJECT_0) {
        woken = Woken::wake;
        break;
      }
      if (woke == WAIT_OBJECT_0 + 1) {
        woken = Woken::message;
        break;
      }
      if (!presenter_.keep_resting(rt)) {
        woken = Woken::wake;  // a change the look found
        break;
      }
      if (until == longest) break;
    }
    presenter_.end_rest(rt);
    ResetEvent(wake_);  // a wake that came as the rest ended is that same change
    return woken;
  }

  // Dispatches every waiting message; true when one of them was input.
  bool pump_messages() {
    input_arrived_ = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return input_arrived_;
  }

  // Until the next step is due: input as it arrives. true when it ended on a wait that timed
  // out, so that nothing was waiting then.
  bool take_input_until(Runtime& rt, Clock::time_point next) {
    while (!stopping_.load()) {
      const auto now = Clock::now();
      if (now >= next) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now);
      const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()),
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woke == WAIT_TIMEOUT) return true;
      if (pump_messages()) {
        std::lock_guard lock(rt.lock.frame_mutex);
        deliver_recorded_input(rt, *this);
        input_taken_ = true;
      }
    }
    return false;
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->handle(window, message, w, l);
  }

  LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (input_.on_message(window, message, w, l)) {
      input_arrived_ = true;
      return 0;
    }
    if (message == WM_ACTIVATE || message == WM_CAPTURECHANGED) input_arrived_ = true;
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_dc_, r.left, r.top,
               SRCCOPY);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the picture covers the whole client area
      // A title-bar drag, a frame resize and the window menu run the system's own message
      // loop inside DispatchMessage, which holds this thread until they end: a timer that
      // loop dispatches keeps the steps, and with them the input they deliver, going.
      case WM_ENTERSIZEMOVE:
      case WM_ENTERMENULOOP:
        SetTimer(window, kModalLoopTimer, static_cast<UINT>(kPresentPeriod.count()), nullptr);
        return DefWindowProcW(window, message, w, l);
      case WM_EXITSIZEMOVE:
      case WM_EXITMENULOOP:
        KillTimer(window, kModalLoopTimer);
        return DefWindowProcW(window, message, w, l);
      case WM_TIMER:
        if (w != kModalLoopTimer) return DefWindowProcW(window, message, w, l);
        if (rt_ != nullptr) presenter_.step(*rt_, *this);
        return 0;
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }

  // The client area's size and the picture's place in it, from the options.
  void lay_out(Runtime& rt, const RECT& monitor, const RECT& work) {
    const DisplayOptions options = rt.display;
    const std::int32_t width = rt.screen.width;
    const std::int32_t height = rt.screen.height;
    if (options.fullscreen) {
      client_width_ = monitor.right - monitor.left;
      client_height_ = monitor.bottom - monitor.top;
      const std::int32_t most = options.scale > 1 ? options.scale : kMaxPictureScale;
      const std::int32_t fit = fitting_scale(width, height, client_width_, client_height_);
      layout_ =
          centred_layout(width, height, std::clamp(fit, 1, most), client_width_, client_height_);
      return;
    }
    std::int32_t scale = options.scale;
    if (scale < 1) {
      // auto: the largest factor whose whole window, frame and all, fits the work area.
      RECT frame{0, 0, 0, 0};
      AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
      const std::int32_t room_w = (work.right - work.left) - (frame.right - frame.left);
      const std::int32_t room_h = (work.bottom - work.top) - (frame.bottom - frame.top);
      scale = std::max(fitting_scale(width, height, room_w, room_h), 1);
    }
    scale = std::clamp(scale, 1, kMaxPictureScale);
    client_width_ = width * scale;
    client_height_ = height * scale;
    layout_ = PictureLayout{scale, 0, 0, 1};
  }

  bool open_window(Runtime& rt) {
    // Device pixels: a desktop scaled for a high-density display would otherwise stretch the
    // picture with filtering. The exe's manifest asks for it per monitor already (which this
    // call then leaves as it is); this holds for a build without the manifest.
    SetProcessDPIAware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The exe's own icon (its first, ID 1), in the sizes of the title bar and the task switcher.
    window_class.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                   GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (window_class.hIcon == nullptr) window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    window_class.lpszClassName = kWindowClass;
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      failure_ = "cannot register the window class (" + last_error_text() + ")";
      return false;
    }
    const POINT origin{0, 0};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
    lay_out(rt, monitor.rcMonitor, monitor.rcWork);

    if (!make_frame()) {
      failure_ = "cannot make the window's picture (" + last_error_text() + ")";
      return false;
    }
    DWORD style = kWindowStyle;
    RECT place{0, 0, client_width_, client_height_};
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    if (rt.display.fullscreen) {
      style = WS_POPUP;
      place = monitor.rcMonitor;
      x = place.left;
      y = place.top;
    } else {
      AdjustWindowRectEx(&place, style, FALSE, 0);
    }
    window_ = CreateWindowExW(0, kWindowClass, executable_title().c_str(), style, x, y,
                              place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                              instance, this);
    if (window_ == nullptr) {
      failure_ = "cannot open a window (" + last_error_text() + ")";
      close_window();
      return false;
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
    return true;
  }

  // The client area's pixels: a top-down XRGB8888 DIB section, black at first.
  bool make_frame() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client_width_;
    info.bmiHeader.biHeight = -client_height_;  // top-down: row 0 first, as the presenter's
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    memory_dc_ = CreateCompatibleDC(nullptr);
    if (memory_dc_ == nullptr) return false;
    frame_ = CreateDIBSection(memory_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (frame_ == nullptr || bits == nullptr) return false;
    old_bitmap_ = SelectObject(memory_dc_, frame_);
    bits_ = static_cast<std::uint32_t*>(bits);
    std::memset(bits_, 0,
                static_cast<std::size_t>(client_width_) * static_cast<std::size_t>(client_height_) *
                    sizeof(std::uint32_t));
    return true;
  }

  void close_window() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    if (memory_dc_ != nullptr) {
      if (old_bitmap_ != nullptr) SelectObject(memory_dc_, old_bitmap_);
      DeleteDC(memory_dc_);
    }
    memory_dc_ = nullptr;
    if (frame_ != nullptr) DeleteObject(frame_);
    frame_ = nullptr;
    bits_ = nullptr;
  }

  // The presenter converts straight into the DIB section at the picture's place and factor.
  DirectRows direct_rows(std::int32_t width, std::int32_t height) override {
    if (bits_ == nullptr || std::int64_t{width} * layout_.scale + layout_.x > client_width_ ||
        std::int64_t{height} * layout_.scale + layout_.y > client_height_)
      return {};
    DirectRows rows;
    rows.pitch = static_cast<std::size_t>(client_width_);
    rows.base = bits_ + static_cast<std::size_t>(layout_.y) * rows.pitch +
                static_cast<std::size_t>(layout_.x);
    rows.scale = layout_.scale;
    rows.fresh = !shown_once_;
    shown_once_ = true;
    return rows;
  }

  // Sends the changed rows of the DIB section to the window.
  void show_rows(const std::uint32_t* rgb, std::span<const RowSpan> changed) override {
    if (rgb != nullptr || window_ == nullptr) return;  // always direct (direct_rows)
    const HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    const std::int32_t scale = layout_.scale;
    for (const RowSpan& span : changed) {
      BitBlt(dc, layout_.x, layout_.y + span.first * scale, presenter_.width() * scale,
             (span.last - span.first + 1) * scale, memory_dc_, layout_.x,
             layout_.y + span.first * scale, SRCCOPY);
    }
    ReleaseDC(window_, dc);
    GdiFlush();  // done with the bits before the next step writes them
  }

  void deliver_input(Runtime& rt) override { input_.deliver(rt, layout_); }

  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<DWORD> thread_id_{0};
  HANDLE wake_ = nullptr;  // ends a rest: the program drew a change
  double ticks_per_second_ = 1.0;
  std::string failure_;  // why open_window failed

  // Everything below belongs to the window's thread.
  Runtime* rt_ = nullptr;  // for the steps the system's modal loops run (WM_TIMER)
  HWND window_ = nullptr;
  HDC memory_dc_ = nullptr;
  HBITMAP frame_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  std::int32_t client_width_ = 0;
  std::int32_t client_height_ = 0;
  PictureLayout layout_;
  bool shown_once_ = false;
  Presenter presenter_;
  Win32Input input_;
  bool input_arrived_ = false;  // the last pump dispatched input
  bool input_taken_ = false;    // input was delivered since the last step
};

}  // namespace

std::unique_ptr<Backend> make_win32_backend() {
  return std::make_unique<Win32Backend>();
}

// A Windows desktop always has a place for a window.
bool win32_has_display() {
  return true;
}

}  // namespace fp
