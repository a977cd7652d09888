#include "platform/backends/sdl/x11_connection.h"

#include "platform/backends/sdl/lost_display.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

// Last: SDL_syswm.h brings Xlib.h, and Xlibint.h (for the wire-to-event hook) defines min and
// max as macros.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>
#undef min
#undef max

namespace fp {
namespace {

// Runs on whichever thread met the broken connection, with whatever locks it holds.
int display_lost(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  char what[200];
  std::snprintf(what, sizeof what, "display %s",
                name != nullptr && *name != '\0' ? name : "(unnamed)");
  end_process_display_lost(what);
}

// The X id of the program's window, for the protocol-error handler (a C callback with no
// argument of ours; 0 until the window's connection is taken).
std::atomic<unsigned long> g_window_id{0};

// Harmless: the error does not concern the program's own window and nothing it shows. A focus
// request loses the race against an unmap or the window manager (BadMatch); a request about
// another client's window that went away meanwhile (a selection requestor, the window
// manager's frame) finds it gone. Everything else would leave the window in a state nobody
// can know, so it ends the program as a lost connection does.
bool harmless(const XErrorEvent& error) {
  if (error.request_code == X_SetInputFocus) return true;
  const unsigned long ours = g_window_id.load();
  return error.error_code == BadWindow && ours != 0 && error.resourceid != ours;
}

// Xlib's default handler prints several lines and calls exit(), on whichever thread met the
// error: there the runtime's destructors would join that very thread and abort.
int protocol_error(Display* display, XErrorEvent* error) {
  if (error == nullptr || harmless(*error)) return 0;
  char text[96] = "";
  if (display != nullptr) XGetErrorText(display, error->error_code, text, sizeof text);
  for (char& c : text)
    if (c != '\0' && (c < 0x20 || c >= 0x7f)) c = '?';  // a locale's database may say anything
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  const bool on_window = error->resourceid == g_window_id.load() && error->resourceid != 0;
  char line[256];
  const int length = std::snprintf(
      line, sizeof line, "fontpick: X error on display %s: %s (request %d%s)\n",
      name != nullptr && *name != '\0' ? name : "(unnamed)", *text != '\0' ? text : "unknown",
      static_cast<int>(error->request_code), on_window ? ", on the window" : "");
  if (length > 0) {
    const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 1);
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
  }
  _exit(kDisplayLostStatus);
}

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
// SDL asks XInput 2 for raw events on the root window, which it takes only for relative
// pointer motion, never used here. The server sends one beside each core motion, button and
// key, past the hold, and Xlib allocates each in its queue: a flood of motion grew the program
// by 100 MB of them. On the window SDL asks for XInput 2's pointer motion (and touches), which
// the server then sends instead of core motion: past the hold too, so a flood of it filled
// SDL's queue, which drops what comes when it is full, and a held press, put back at the head
// of Xlib's queue, went in before motions that came before it. Asking for none of them, on
// the root and on the window, leaves core motion, which the hold keeps in order with the
// buttons and keys; touches then come as the pointer events the server makes of them.
void stop_xinput2_events(Display* display, Window window) {
  int opcode = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error)) return;
  unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof none), none};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  if (window != 0) XISelectEvents(display, window, &mask, 1);
}

// The input events that are held back beyond a step's allowance: KeyPress .. KeymapNotify.
constexpr int kFirstHeld = KeyPress;
constexpr int kLastHeld = KeymapNotify;
// Beyond this many held (four steps' allowance: a flood), a motion goes ahead of everything
// held while no button or crossing is held: the pointer's place need not wait for the keys.
constexpr std::size_t kAheadFrom = 2048;
// Held events kept one by one; beyond this a motion replaces the last held motion (never across
// a button or crossing) and an enter or focus event cancels its opposite, while buttons and
// keys are kept.
// About 3 MB of XEvent.
constexpr std::size_t kHoldCap = 16384;
// Beyond this many (about 12 MB) a key press is dropped together with its release, so that
// nothing stays down: a flood of keys no person makes. The program would see only the newest
// 15 keys of it anyway. Buttons are never dropped: a click is read where it went down.
constexpr std::size_t kHoldLimit = 4 * kHoldCap;
// Tags the hold on the display's extension list, where the hook finds it again.
constexpr int kHoldTag = -0x66706b;

// The display's extension list carries the hooks' own state, where Xlib's C callbacks, which
// take no argument of ours, find it again by its tag.
XExtData* find_tagged(Display* display, int tag) {
  XEDataObject object;
  object.display = display;
  return XFindOnExtensionList(XEHeadOfExtensionList(object), tag);
}

void add_tagged(Display* display, XExtData* data) {
  XEDataObject object;
  object.display = display;
  XAddToExtensionList(XEHeadOfExtensionList(object), data);
}

int keep_private_data(XExtData*) {
  return 0;  // the hold belongs to its X11Connection
}

int opposite(int type) {
  switch (type) {
    case EnterNotify:
      return LeaveNotify;
    case LeaveNotify:
      return EnterNotify;
    case FocusIn:
      return FocusOut;
    case FocusOut:
      return FocusIn;
    default:
      return -1;
  }
}

// The events a motion may not be moved across: where they happen depends on where the pointer
// was.
bool has_position(int type) {
  return type == ButtonPress || type == ButtonRelease || type == EnterNotify || type == LeaveNotify;
}

}  // namespace

struct X11Connection::Hold {
  Display* display = nullptr;
  int fd = -1;
  XExtData* tag = nullptr;  // on the display's extension list; points back here
  std::array<WireToEvent, kLastHeld + 1> original{};
  std::size_t allowance = 0;
  std::deque<XEvent> held;
  // Key presses dropped beyond the limit: their releases are dropped too, so nothing stays
  // down.
  std::bitset<256> dropped_keys;
  // Each held event's number counts from the first ever held: first_number is held.front()'s.
  std::size_t first_number = 0;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t last_motion = kNone;  // the number of the motion a later one may move
  std::size_t positioned = 0;       // buttons and crossings held
  // Beyond kAheadFrom, with no button or crossing held, the newest motion: it passes ahead of the
  // held events at the next release, and the motions held before it (numbered below
  // stale_before) are dropped as they come out. Under a flood of keys the held queue takes a
  // second and more to pass; the pointer's position need not wait for it, since keys have none.
  std::optional<XEvent> ahead;
  std::size_t stale_before = 0;
  std::vector<XEvent> batch;  // what one release puts back

  static Hold* of(Display* display) {
    XExtData* tag = find_tagged(display, kHoldTag);
    return tag != nullptr ? reinterpret_cast<Hold*>(tag->private_data) : nullptr;
  }

  // Xlib calls this for each input event read from the wire, with the display locked; false
  // keeps the event out of Xlib's queue.
  static Bool take(Display* display, XEvent* event, xEvent* wire) {
    Hold* hold = of(display);
    if (hold == nullptr) return _XWireToEvent(display, event, wire);
    const int type = wire->u.u.type & 0x7f;
    if (!hold->original[static_cast<std::size_t>(type)](display, event, wire)) return False;
    if (hold->drop_release(*event)) return False;
    if (hold->held.empty() && !hold->ahead && hold->allowance > 0) {
      --hold->allowance;
      return True;
    }
    hold->hold_back(*event);
    return False;
  }

  bool drop_release(const XEvent& event) {
    if (event.type == KeyRelease && dropped_keys.test(event.xkey.keycode & 0xff)) {
      dropped_keys.reset(event.xkey.keycode & 0xff);
      return true;
    }
    return false;
  }

  void hold_back(const XEvent& event) {
    // A button or crossing comes after the motion gone ahead, where it was.
    if (ahead && has_position(event.type)) {
      keep(*ahead);
      ahead.reset();
    }
    if (event.type == MotionNotify && positioned == 0 && held.size() >= kAheadFrom) {
      ahead = event;
      stale_before = first_number + held.size();
      return;
    }
    if (held.size() < kHoldCap) {
      keep(event);
      return;
    }
    // Beyond the cap the state is kept: a motion moves the last motion since the last button
    // or crossing event to its place (keys between them have no position), an enter or focus
    // event cancels the opposite one before it; buttons are all kept, keys up to the limit,
    // and past it a key press is dropped with its release.
    XEvent& last = held.back();
    switch (event.type) {
      case KeyPress:
        if (held.size() < kHoldLimit) break;
        dropped_keys.set(event.xkey.keycode & 0xff);
        return;
      case MotionNotify:
        if (last_motion != kNone && last_motion >= first_number) {
          held[last_motion - first_number] = event;
          return;
        }
        break;
      case KeymapNotify:
        if (last.type == event.type) {
          last = event;
          return;
        }
        break;
      case EnterNotify:
      case LeaveNotify:
      case FocusIn:
      case FocusOut:
        if (last.type == opposite(event.type)) {
          if (last.type == EnterNotify || last.type == LeaveNotify) {
            last_motion = kNone;
            --positioned;
          }
          held.pop_back();
          return;
        }
        if (last.type == event.type) {
          last = event;
          return;
        }
        // Only crossing and focus kinds that keep alternating get this far; past twice the cap
        // they are dropped.
        if (held.size() >= 2 * kHoldCap) return;
        break;
      default:
        break;  // a button, or a release of a key pressed before: it must get through
    }
    keep(event);
  }

  // Held at the end; a motion stays the one later motions may move, until a button or a
  // crossing, whose position it would change.
  void keep(const XEvent& event) {
    switch (event.type) {
      case MotionNotify:
        last_motion = first_number + held.size();
        break;
      case ButtonPress:
      case ButtonRelease:
      case EnterNotify:
      case LeaveNotify:
        last_motion = kNone;
        ++positioned;
        break;
      default:
        break;
    }
    held.push_back(event);
  }

  std::size_t count() const { return held.size() + (ahead ? 1 : 0); }

  std::size_t release() {
    if (allowance == 0) return 0;
    const bool ahead_goes = ahead.has_value();
    if (ahead_goes) --allowance;
    batch.clear();
    while (!held.empty() && batch.size() < allowance) {
      const XEvent& event = held.front();
      if (has_position(event.type)) --positioned;
      if (event.type != MotionNotify || first_number >= stale_before) batch.push_back(event);
      held.pop_front();
      ++first_number;
    }
    // Each goes in at the head of the queue: the newest first, so the oldest ends up first.
    for (std::size_t i = batch.size(); i-- > 0;) XPutBackEvent(display, &batch[i]);
    if (ahead_goes) {
      XPutBackEvent(display, &*ahead);
      ahead.reset();
    }
    allowance -= batch.size();
    return batch.size() + (ahead_goes ? 1 : 0);
  }
};

void end_process_when_display_lost() {
  XSetIOErrorHandler(display_lost);
  XSetErrorHandler(protocol_error);
}

bool window_manager_running(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
    return false;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

namespace {

// Tags the size watch on the display's extension list.
constexpr int kSizeWatchTag = -0x66707a;

// The window's configures as they are read, and the serial of the last size request.
struct SizeWatch {
  Window window = 0;
  WireToEvent original = nullptr;
  unsigned long request_serial = 0;
  bool requested = false;
  unsigned long serial = 0;  // of the last configure seen
  bool configured = false;
  int width = 0;
  int height = 0;
  // The screen's root window, whose configures tell a new screen size (RandR).
  Window root = 0;
  int root_width = 0;
  int root_height = 0;
  bool root_resized = false;  // since the last screen_resized

  static SizeWatch* of(Display* display) {
    XExtData* tag = find_tagged(display, kSizeWatchTag);
    return tag != nullptr ? reinterpret_cast<SizeWatch*>(tag->private_data) : nullptr;
  }

  // Xlib calls this for each ConfigureNotify read, with the display locked; the event goes on
  // to SDL as it is.
  static Bool take(Display* display, XEvent* event, xEvent* wire) {
    SizeWatch* watch = of(display);
    const WireToEvent original = watch != nullptr ? watch->original : _XWireToEvent;
    const Bool kept = original(display, event, wire);
    if (watch == nullptr || !kept || event->type != ConfigureNotify) return kept;
    const XConfigureEvent& configure = event->xconfigure;
    if (configure.window == watch->window) {
      watch->serial = configure.serial;
      watch->configured = true;
      watch->width = configure.width;
      watch->height = configure.height;
    } else if (configure.window == watch->root &&
               (configure.width != watch->root_width || configure.height != watch->root_height)) {
      watch->root_width = configure.width;
      watch->root_height = configure.height;
      watch->root_resized = true;
    }
    return kept;
  }

  static int free_watch(XExtData* tag) {
    delete reinterpret_cast<SizeWatch*>(tag->private_data);
    tag->private_data = nullptr;
    return 0;
  }
};

Display* x11_display(SDL_Window* window, Window* id = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  if (id != nullptr) *id = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

void watch_window_size(SDL_Window* window) {
  Window id = 0;
  Display* display = x11_display(window, &id);
  if (display == nullptr || SizeWatch::of(display) != nullptr) return;
  auto tag = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));  // freed by Xlib
  if (tag == nullptr) return;
  auto* watch = new SizeWatch;
  watch->window = id;
  tag->number = kSizeWatchTag;
  tag->free_private = SizeWatch::free_watch;
  tag->private_data = reinterpret_cast<XPointer>(watch);
  add_tagged(display, tag);
  watch->original = XESetWireToEvent(display, ConfigureNotify, &SizeWatch::take);
  // The root's configures, besides what SDL asked of the root window already.
  XWindowAttributes own;
  XWindowAttributes root;
  if (XGetWindowAttributes(display, id, &own) != 0 &&
      XGetWindowAttributes(display, own.root, &root) != 0) {
    watch->root = root.root;
    watch->root_width = root.width;
    watch->root_height = root.height;
    XSelectInput(display, root.root, root.your_event_mask | StructureNotifyMask);
  }
}

bool screen_resized(SDL_Window* window, int& width, int& height) {
  Display* display = x11_display(window);
  SizeWatch* watch = display != nullptr ? SizeWatch::of(display) : nullptr;
  if (watch == nullptr || !watch->root_resized) return false;
  watch->root_resized = false;
  width = watch->root_width;
  height = watch->root_height;
  return true;
}

bool x11_move_resize(SDL_Window* window, int x, int y, int width, int height) {
  Window id = 0;
  Display* display = x11_display(window, &id);
  if (display == nullptr || width <= 0 || height <= 0) return false;
  XMoveResizeWindow(display, id, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display);
  return true;
}

void note_size_request(SDL_Window* window) {
  Display* display = x11_display(window);
  SizeWatch* watch = display != nullptr ? SizeWatch::of(display) : nullptr;
  if (watch == nullptr) return;
  watch->request_serial = NextRequest(display);
  watch->requested = true;
}

bool size_configured_after_request(SDL_Window* window, int& width, int& height) {
  Display* display = x11_display(window);
  SizeWatch* watch = display != nullptr ? SizeWatch::of(display) : nullptr;
  if (watch == nullptr || !watch->requested || !watch->configured ||
      watch->serial < watch->request_serial)
    return false;
  width = watch->width;
  height = watch->height;
  return true;
}

X11Connection::X11Connection() = default;

X11Connection::X11Connection(SDL_Window* window) {
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  if (display == nullptr) return;
  g_window_id.store(info.info.x11.window);
  auto tag = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));  // freed by Xlib
  if (tag == nullptr) return;
  hold_ = std::make_unique<Hold>();
  hold_->display = display;
  hold_->fd = ConnectionNumber(display);
  hold_->tag = tag;
  tag->number = kHoldTag;
  tag->free_private = keep_private_data;
  tag->private_data = reinterpret_cast<XPointer>(hold_.get());
  add_tagged(display, tag);
  for (int type = kFirstHeld; type <= kLastHeld; ++type)
    hold_->original[static_cast<std::size_t>(type)] = XESetWireToEvent(display, type, &Hold::take);
  stop_xinput2_events(display, info.info.x11.window);
}

X11Connection::~X11Connection() {
  if (!hold_) return;
  for (int type = kFirstHeld; type <= kLastHeld; ++type)
    XESetWireToEvent(hold_->display, type, hold_->original[static_cast<std::size_t>(type)]);
  hold_->tag->private_data = nullptr;  // the tag stays on the list until the display closes
}

X11Connection::X11Connection(X11Connection&&) noexcept = default;

X11Connection& X11Connection::operator=(X11Connection&& other) noexcept {
  if (this != &other) {
    X11Connection old(std::move(*this));
    hold_ = std::move(other.hold_);
  }
  return *this;
}

bool X11Connection::valid() const {
  return hold_ != nullptr;
}

std::size_t X11Connection::start_step(std::size_t allowance) {
  if (!hold_) return 0;
  hold_->allowance = allowance;
  return hold_->release();
}

std::size_t X11Connection::release_held() {
  return hold_ ? hold_->release() : 0;
}

std::size_t X11Connection::held() const {
  return hold_ ? hold_->count() : 0;
}

std::size_t X11Connection::allowance() const {
  return hold_ ? hold_->allowance : 0;
}

bool X11Connection::events_pending() const {
  return hold_ && XEventsQueued(hold_->display, QueuedAfterReading) > 0;
}

bool X11Connection::wait_readable(std::chrono::steady_clock::time_point deadline) const {
  return wait(deadline, -1) == Woken::input;
}

X11Connection::Woken X11Connection::wait(std::chrono::steady_clock::time_point deadline,
                                         int wake_fd) const {
  if (!hold_) return Woken::deadline;
  // XFlush itself reads the socket (two system calls with nothing there): only when requests
  // wait in the buffer. SDL's pump and its image update flush on their own.
  Display* display = hold_->display;
  if (display->bufptr != display->buffer) XFlush(display);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return Woken::deadline;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                           static_cast<long>(ns % 1'000'000'000)};
    pollfd watched[2] = {{hold_->fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    const int ready = ppoll(watched, wake_fd >= 0 ? 2 : 1, &timeout, nullptr);
    // Input, or a hang-up: the next read reports it.
    if (ready > 0 && watched[0].revents != 0) return Woken::input;
    if (ready > 0) return Woken::wake;
    if (ready < 0 && errno != EINTR) return Woken::deadline;
  }
}

}  // namespace fp
