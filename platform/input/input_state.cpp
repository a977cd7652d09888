/*
 * Queues what a back-end reports and later plays it into the state that mouse readings are made
 * from. Reports go through post(), which compares them with tail_, the state the queue will lead
 * to; deliver() then takes queued events in order through apply() into facts_. read(), pressed()
 * and end_frame() combine facts_ with the hold and pin fields, a frame being the span between two
 * end_frame() calls. Nothing here takes a lock, so the caller must keep the calls from
 * overlapping.
 */
#include "platform/input/input_state.h"

#include <utility>

namespace fp {

namespace {
constexpr std::int32_t kButtonBits = 0x1F;  // the five buttons MouseState has
}  // namespace

// Reports that change nothing are not queued (a motion repeating the buttons' state, a button
// event at the place of the last motion), so that the bound counts what happened.
bool InputState::changes_tail(const Event& event) {
  Facts& t = tail_;
  switch (event.kind) {
    case Event::Kind::move:
      if (t.x == event.x && t.y == event.y) return false;
      t.x = event.x;
      t.y = event.y;
      return true;
    case Event::Kind::enter:
    case Event::Kind::leave:
      if (t.entered == (event.kind == Event::Kind::enter)) return false;
      t.entered = !t.entered;
      return true;
    case Event::Kind::focus:
    case Event::Kind::blur:
      if (t.focused == (event.kind == Event::Kind::focus)) return false;
      t.focused = !t.focused;
      return true;
    case Event::Kind::down:
      // With button 1 down in tail_, a report of bits 3 leaves 3 & ~1 = 2 and is queued, while a
      // report of 1 leaves 0 and is turned away.
      if ((event.x & ~t.buttons) == 0) return false;
      t.buttons |= event.x;
      return true;
    case Event::Kind::up:
      if ((event.x & t.buttons) == 0) return false;
      t.buttons &= ~event.x;
      return true;
    case Event::Kind::buttons:
      if (event.x == t.buttons) return false;
      t.buttons = event.x;
      return true;
    case Event::Kind::grab:
      if (t.grabbed == (event.x != 0)) return false;
      t.grabbed = event.x != 0;
      return true;
    case Event::Kind::wheel:
      return event.x != 0;
    case Event::Kind::key:
      return true;
  }
  return true;
}

void InputState::post(Event&& event) {
  // changes_tail updates tail_ before the queue is known to have room, so a copy is kept to undo
  // that for a dropped event. Otherwise a later report of the same change would be turned away as
  // a repeat.
  const Facts before = tail_;
  if (!changes_tail(event)) return;
  if (events_.size() >= kMaxWaitingInput) {
    // Full: the newest position still counts, nothing else gets in.
    if (event.kind == Event::Kind::move && events_.back().kind == Event::Kind::move) {
      // tail_ already holds this newer position and must keep it.
      events_.back() = std::move(event);
    } else {
      tail_ = before;
    }
    return;
  }
  events_.push_back(std::move(event));
}

void InputState::pointer_moved(std::int32_t x, std::int32_t y) {
  post({Event::Kind::move, x, y, {}});
}
void InputState::pointer_entered() {
  post({Event::Kind::enter, 0, 0, {}});
}
void InputState::pointer_left() {
  post({Event::Kind::leave, 0, 0, {}});
}
void InputState::button_down(std::int32_t bits) {
  post({Event::Kind::down, bits & kButtonBits, 0, {}});
}
void InputState::button_up(std::int32_t bits) {
  post({Event::Kind::up, bits & kButtonBits, 0, {}});
}
void InputState::buttons_are(std::int32_t bits) {
  post({Event::Kind::buttons, bits & kButtonBits, 0, {}});
}
void InputState::wheel_moved(std::int32_t steps) {
  post({Event::Kind::wheel, steps, 0, {}});
}
void InputState::grab_changed(bool grabbed) {
  post({Event::Kind::grab, grabbed ? 1 : 0, 0, {}});
}
void InputState::focus_gained() {
  post({Event::Kind::focus, 0, 0, {}});
}
void InputState::focus_lost() {
  post({Event::Kind::blur, 0, 0, {}});
}
void InputState::key_arrived(const KeyCode& key) {
  post({Event::Kind::key, 0, 0, key});
}
void InputState::close_button() {
  key_arrived(KeyCode{kExtendedKey, kCloseButtonCode});
}

void InputState::set_screen(std::int32_t width, std::int32_t height) {
  width_ = width;
  height_ = height;
}

bool InputState::waits_for_the_press(const Event& event) const {
  if (!pinned_) return false;
  switch (event.kind) {
    case Event::Kind::move:
      return event.x != facts_.x || event.y != facts_.y;
    case Event::Kind::leave:
    case Event::Kind::blur:
      return true;
    // A release has to pass, or a tap would stay down behind its own pin.
    default:
      return false;
  }
}

void InputState::deliver(KeyQueue& keys, double now) {
  tapped_ = 0;
  // Checked before the loop, so an expired pin frees the waiting motions in this same delivery. A
  // press applied at 2.00 still pins at 2.05 but not at 2.15. A negative clock on either side
  // switches the time limit off.
  if (pinned_ && now >= 0 && pin_since_ >= 0 && now - pin_since_ >= kLongestPin) pinned_ = false;
  std::size_t applied = 0;
  // The pin is tested again before each event, since apply() may just have set it. Of down 1, up 1
  // and a move to a new place, the first two are applied and the move stays at the front, holding
  // back everything queued after it.
  while (!events_.empty() && applied < kMaxInputPerDelivery &&
         !waits_for_the_press(events_.front())) {
    apply(events_.front(), keys, now);
    events_.pop_front();
    ++applied;
  }
}

void InputState::press(std::int32_t bits, double now) {
  // Bits already down are dropped, so repeating them neither restarts the pin nor marks the button
  // unread again.
  bits &= ~facts_.buttons;
  facts_.buttons |= bits;
  unread_ |= bits;
  if (bits != 0) {
    pinned_ = true;
    pin_read_ = false;
    pin_unread_ends_ = 0;
    pin_since_ = now;
  }
}

void InputState::release(std::int32_t bits) {
  bits &= facts_.buttons;
  facts_.buttons &= ~bits;
  // Released before any read saw the press: it stays down for the first frame that reads.
  const std::int32_t unseen = bits & unread_;
  held_ |= unseen;
  // A read may already have marked an earlier hold of this button as seen in this frame. Clearing
  // the mark keeps end_frame() from ending the new hold before a read has reported it.
  seen_ &= ~unseen;
  tapped_ |= unseen;
}

void InputState::apply(Event& event, KeyQueue& keys, double now) {
  ++changes_;
  switch (event.kind) {
    case Event::Kind::move:
      facts_.x = event.x;
      facts_.y = event.y;
      break;
    case Event::Kind::enter:
      facts_.entered = true;
      break;
    case Event::Kind::leave:
      facts_.entered = false;
      break;
    case Event::Kind::down:
      press(event.x, now);
      break;
    case Event::Kind::up:
      release(event.x);
      break;
    case Event::Kind::buttons:
      // press() updates facts_.buttons before release() compares against it. With 1 down and a
      // report of 2, press(2) makes 3, then release(3 & ~2 = 1) leaves 2.
      press(event.x & ~facts_.buttons, now);
      release(facts_.buttons & ~event.x);
      break;
    case Event::Kind::wheel:
      wheel_ += event.x;
      break;
    case Event::Kind::grab:
      facts_.grabbed = event.x != 0;
      break;
    case Event::Kind::focus:
      facts_.focused = true;
      break;
    case Event::Kind::blur:
      facts_.focused = false;
      break;
    case Event::Kind::key:
      keys.push(std::move(event.key));
      break;
  }
}

bool InputState::inside() const {
  // Width and height start at 0, so every position reads away until set_screen() is called.
  return facts_.entered && facts_.focused && facts_.x >= 0 && facts_.y >= 0 && facts_.x < width_ &&
         facts_.y < height_;
}

MouseState InputState::reading_with(std::int32_t buttons) const {
  if (!inside()) return kMouseAway;
  return MouseState{facts_.x, facts_.y, wheel_, buttons, facts_.grabbed ? 1 : 0};
}

MouseState InputState::read() {
  const MouseState m = reading_with(facts_.buttons | held_);
  // Whatever the reading, this frame has had its chance at the presses so far: one that went
  // down and up while the pointer was away gives no press when it comes back.
  unread_ = 0;
  seen_ |= held_;
  // press() resets this mark, so a press applied after this frame's read keeps its pin through the
  // frame's end and waits for the next read.
  pin_read_ = pinned_;
  if (!frame_read_) {
    frame_read_ = true;
    // Negative buttons count as none down, which keeps sign bits out of the edge masks.
    frame_buttons_ = m.buttons > 0 ? m.buttons : 0;
    pressed_ = frame_buttons_ & ~previous_buttons_;
  }
  return m;
}

void InputState::end_frame() {
  // The counter advances only while the pin is unread: the first such frame end makes it 1 and
  // keeps the pin, the second makes it 2 and lifts it.
  if (pinned_ && (pin_read_ || ++pin_unread_ends_ >= 2)) pinned_ = false;
  held_ &= ~seen_;
  seen_ = 0;
  // A frame without a read leaves the old buttons as the base, so a press that began during it
  // still shows as an edge at the next read.
  if (frame_read_) previous_buttons_ = frame_buttons_;
  frame_read_ = false;
}

std::int32_t InputState::pressed() {
  // This counts as the frame's read in full: it also marks holds as seen and lets the pin end with
  // the frame.
  if (!frame_read_) read();
  return pressed_;
}

MouseState InputState::real_reading() const {
  return reading_with(facts_.buttons);
}

void InputState::place(const MouseState& m) {
  ++changes_;
  events_.clear();
  const bool away = m.x < 0 || m.y < 0 || m.buttons < 0;
  facts_.entered = facts_.focused = !away;
  if (!away) {
    facts_.x = m.x;
    facts_.y = m.y;
    wheel_ = m.wheel;
    facts_.grabbed = m.clip > 0;
    // A reading set directly: no press waits to be seen.
    facts_.buttons = m.buttons & kButtonBits;
    unread_ = held_ = seen_ = 0;
  }
  pinned_ = false;
  // The queue is empty now, so the next report must be compared with the placed state itself.
  tail_ = facts_;
}

}  // namespace fp
