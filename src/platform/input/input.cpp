/*
 * Turns queued key and pointer events into per-frame key state and into calls on on-screen
 * controls, and parses the text form of timed input events. The feed calls only append to queues;
 * on_input drains them in a fixed order: keys, then fingers, then frame_input on the live
 * controls. Calls made through press, hold and release reach the listener before the control. The
 * parser touches no Input state and shares only the key name table.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/backend/display.h"

namespace eng {

namespace {
// Indexed by Key, so the order must match the enum and each value before Key::Count needs an
// entry; with one missing, key_from_name would read past the end.
constexpr const char* kKeyNames[] = {"escape", "backspace", "up", "down", "left", "right", "lctrl"};
}

std::optional<Key> key_from_name(std::string_view name) {
  for (int i = 0; i < static_cast<int>(Key::Count); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

// Key::Count is not a valid argument: it would index one past the table.
const char* key_name(Key k) { return kKeyNames[static_cast<int>(k)]; }

// Queues a single event; on_input sets the key down and notes it in release_next_ for the
// following frame. With engine_.frame() at 9 outside the input step, the tap is heard for frame
// 10, the key goes down in 10 and up in 11, and the listener hears no separate KeyUp.
void Input::tap_key(Key k) {
  if (listener_) listener_->heard_key(effect_frame(), k, InputListener::Act::KeyTap);
  queued_.push_back({k, true, true});
}

void Input::feed_key(Key k, bool down) {
  if (listener_)
    listener_->heard_key(effect_frame(), k,
                         down ? InputListener::Act::KeyDown : InputListener::Act::KeyUp);
  queued_.push_back({k, down, false});
}

// Outside the frame an event waits for the next frame's input step; inside that step
// (fingers routed to controls) it belongs to the frame being run.
int64_t Input::effect_frame() const { return in_input_step_ ? engine_.frame() : engine_.frame() + 1; }

void Input::tell(const InputControl& c, InputListener::Act act, Vec2 v) {
  if (listener_) listener_->heard_control(effect_frame(), c.control_name(), act, v);
}

void Input::press(InputControl& c) {
  tell(c, InputListener::Act::Press, {});
  c.script_press();
}

void Input::hold(InputControl& c, float x, float y) {
  tell(c, InputListener::Act::Hold, {x, y});
  c.script_hold(x, y);
}

void Input::release(InputControl& c) {
  tell(c, InputListener::Act::Release, {});
  c.script_release();
}

void Input::on_input(Engine&) {
  in_input_step_ = true;
  // The destructor clears the flag on every way out, even when a control's code throws; left set,
  // it would make effect_frame name the current frame for events that wait for the next.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_input_step_};
  // Must come before now_ changes: key_down and key_up find their edges by comparing the two
  // arrays.
  std::copy(std::begin(now_), std::end(now_), std::begin(before_));
  // Taps that went down in the previous frame go up in this one.
  for (Key k : release_next_) now_[idx(k)] = false;
  // Emptied before the queue is read, because taps in the queue add the keys to lift next time.
  // Lifting first also lets a new event for the same key win.
  release_next_.clear();
  std::vector<Ev> evs;
  evs.swap(queued_);
  for (auto& e : evs) {
    // Events apply in the order they were fed, so the last one for a key decides its state this
    // frame.
    now_[idx(e.k)] = e.down;
    if (e.tap) release_next_.push_back(e.k);
  }
  // Runs ahead of frame_input so that a control takes this frame's finger holds and releases in
  // the same frame.
  route_pointers();
  // A control's wiring may hide other controls (or itself): walk a copy and skip the
  // ones that left the list meanwhile.
  std::vector<InputControl*> now;
  for (auto& r : controls_)
    if (live(r)) now.push_back(r.control);
  for (InputControl* c : now) {
    // Looked up again for each control, since an earlier frame_input may have changed controls_.
    // Until the entry is found and live, c is only compared, not dereferenced.
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [c](const Registered& r) { return r.control == c; });
    if (it != controls_.end() && live(*it)) c->frame_input();
  }
}

bool Input::live(const Registered& r) const {
  // An empty reference has two meanings, told apart by the component flag: a control that never
  // was an Object counts as live while registered, while a component whose reference has gone
  // empty is skipped.
  return r.control && (!r.life.object() ? !r.component : r.life.object()->alive());
}

void Input::register_control(InputControl* c) {
  // A second registration changes nothing and keeps the old position, which matters: find_control
  // prefers later entries, control_at earlier ones on a tie.
  for (auto& r : controls_)
    if (r.control == c) return;
  Registered r{c, {}, false};
  // A control that is not an Object has no tracked lifetime, so it must unregister before it is
  // destroyed.
  if (auto* o = dynamic_cast<Object*>(c)) {
    r.life.reset(o);
    r.component = true;
  }
  controls_.push_back(std::move(r));
}

void Input::unregister_control(InputControl* c) {
  controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                 [c](const Registered& r) { return r.control == c; }),
                  controls_.end());
  // The finger stays in the list without a control: its later moves and lift are still followed
  // but drive nothing, even if the control registers again.
  for (auto& f : fingers_)
    if (f.control == c) f.control = nullptr;
}

InputControl* Input::find_control(std::string_view name) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (live(*it) && it->control->control_name() == name) return it->control;
  // Not taking input now (a hidden button): still a control of this scene.
  InputControl* found = nullptr;
  for (Component* comp : engine_.find_all<Component>()) {
    if (comp->game_object().is_template()) continue;
    // No early exit, so among several matches the last in find_all's order is returned.
    if (auto* c = dynamic_cast<InputControl*>(comp); c && c->control_name() == name) found = c;
  }
  return found;
}

std::vector<std::string> Input::control_names() const {
  std::vector<std::string> out;
  for (auto& r : controls_)
    if (live(r)) out.push_back(r.control->control_name());
  for (Component* comp : engine_.find_all<Component>()) {
    if (comp->game_object().is_template()) continue;
    if (auto* c = dynamic_cast<InputControl*>(comp)) out.push_back(c->control_name());
  }
  // Live components turn up in both passes and names may be shared; unique drops only neighbours,
  // hence the sort first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
  return out;
}

InputControl* Input::control_at(Vec2 screen) {
  InputControl* best = nullptr;
  int64_t best_order = 0;
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (!live(controls_[i]) || !controls_[i].control->accepts_input()) continue;
    int64_t order = 0;
    // The strict comparison leaves a tie with the control registered first: orders 3, 7, 7 pick
    // the second. Testing best lets a first hit with a zero or negative order count.
    if (controls_[i].control->pointer_hit(screen, order) && (!best || order > best_order)) {
      best = controls_[i].control;
      best_order = order;
    }
  }
  return best;
}

void Input::release_finger(size_t i) {
  InputControl* c = fingers_[i].control;
  // Erased before the search below, so that only other fingers are found. This invalidates
  // iterators into fingers_.
  fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
  if (!c) return;
  // Another finger on the same control keeps it held.
  for (auto& f : fingers_)
    if (f.control == c) return;
  release(*c);
}

void Input::route_pointers() {
  if (pointer_queue_.empty()) return;
  std::vector<PointerEvent> evs;
  // Control code run by hold or release may feed more pointers; they land in the emptied queue and
  // do not disturb this loop.
  evs.swap(pointer_queue_);
  const float h = static_cast<float>(Display::of(engine_).screen().height);
  for (const PointerEvent& ev : evs) {
    if (!std::isfinite(ev.x) || !std::isfinite(ev.y)) continue;
    // Flips y to the bottom-left origin the controls use: on a screen 720 high, 700 becomes 20.
    Vec2 p{ev.x, h - ev.y};
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.id == ev.id; });
    switch (ev.phase) {
      case PointerEvent::Phase::Down: {
        // A finger that comes down again without having lifted lifts first.
        if (it != fingers_.end()) release_finger(static_cast<size_t>(it - fingers_.begin()));
        InputControl* c = control_at(p);
        // Recorded before hold, so if the control unregisters in response, this entry is cleared
        // too. A finger that lands on nothing is kept with a null control and does not grab one it
        // later slides over.
        fingers_.push_back({ev.id, p, c});
        if (c) {
          Vec2 v = c->pointer_value(p);
          hold(*c, v.x, v.y);
        }
        break;
      }
      case PointerEvent::Phase::Move:
        if (it != fingers_.end()) {
          it->screen = p;
          if (InputControl* c = it->control) {
            Vec2 v = c->pointer_value(p);
            hold(*c, v.x, v.y);
          }
        }
        break;
      case PointerEvent::Phase::Up:
      case PointerEvent::Phase::Cancel:
        if (it != fingers_.end()) release_finger(static_cast<size_t>(it - fingers_.begin()));
        break;
    }
  }
}

namespace {

// "#" opens a comment at the start of a line or after white space only, so a path such as
// "/Mice/Mouse#2" survives.
void cut_comment(std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      line.resize(i);
      return;
    }
}

}  // namespace

// Appends to out without clearing it; after a failure, events from the lines before the faulty one
// are still there.
bool parse_input_script(const std::string& text, std::vector<ScriptEvent>& out, std::string& err) {
  if (text.size() > kMaxScriptBytes) {
    err = "the script is " + std::to_string(text.size()) + " bytes long, more than the " +
          std::to_string(kMaxScriptBytes) + " allowed";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  int n = 0;
  double last = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so messages match the line numbers of the text.
    ++n;
    cut_comment(line);
    std::istringstream ls(line);
    std::string t;
    if (!(ls >> t)) continue;
    ScriptEvent ev;
    ev.line = n;
    char* end = nullptr;
    ev.time = std::strtod(t.c_str(), &end);
    // The range test is negated so that NaN, for which every comparison is false, is refused. The
    // test on *end refuses trailing text such as "1.5s".
    if (end == t.c_str() || *end != '\0' || !(ev.time >= 0 && ev.time <= kMaxScriptTime)) {
      err = "line " + std::to_string(n) + ": \"" + t + "\" is not a time in seconds (0 to " +
            std::to_string(static_cast<long long>(kMaxScriptTime)) + ")";
      return false;
    }
    if (ev.time < last) {
      err = "line " + std::to_string(n) + ": times must not go backwards";
      return false;
    }
    last = ev.time;
    if (!(ls >> ev.verb)) {
      err = "line " + std::to_string(n) + ": a verb must follow the time";
      return false;
    }
    std::string a;
    if (ev.verb == "set") {
      // set SELECTOR.FIELD VALUE (the value is the rest of the line)
      if (!(ls >> a)) {
        err = "line " + std::to_string(n) + ": set needs SELECTOR.FIELD VALUE";
        return false;
      }
      ev.args.push_back(a);
      std::string rest;
      std::getline(ls, rest);
      // Inner spaces of the value survive. If only blanks follow, the search gives npos and the
      // whole string is erased; in the next line npos + 1 wraps to 0, which is harmless on an
      // empty string.
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t\r") + 1);
      if (rest.empty()) {
        err = "line " + std::to_string(n) + ": set needs a value";
        return false;
      }
      ev.args.push_back(rest);
    } else {
      while (ls >> a) ev.args.push_back(a);
    }
    auto want = [&](size_t lo, size_t hi) {
      if (ev.args.size() < lo || ev.args.size() > hi) {
        err = "line " + std::to_string(n) + ": wrong number of arguments for " + ev.verb;
        return false;
      }
      return true;
    };
    if (ev.verb == "press" || ev.verb == "release" || ev.verb == "dump") {
      if (!want(1, 1)) return false;
    } else if (ev.verb == "hold") {
      // Takes a name alone or a name with x and y. Any other count also fails want(1, 1), called
      // here to set the message.
      if (ev.args.size() != 1 && ev.args.size() != 3) return want(1, 1);
      for (size_t i = 1; i < ev.args.size(); ++i) {
        char* e2 = nullptr;
        double v = std::strtod(ev.args[i].c_str(), &e2);
        if (e2 == ev.args[i].c_str() || *e2 != '\0' || !(v >= -1 && v <= 1)) {
          err = "line " + std::to_string(n) + ": \"" + ev.args[i] +
                "\" is not a deflection from -1 to 1";
          return false;
        }
      }
    } else if (ev.verb == "seed" || ev.verb == "dt" || ev.verb == "scene" || ev.verb == "screen") {
      // What a recording says of its run: read before the run starts, so only at 0.
      if (!want(1, 1)) return false;
      if (ev.time != 0) {
        err = "line " + std::to_string(n) + ": " + ev.verb + " belongs at time 0";
        return false;
      }
      char* e2 = nullptr;
      const std::string& v = ev.args[0];
      // A scene argument matches no branch below, so only its count and time are checked.
      if (ev.verb == "seed") {
        // strtoull reports overflow through errno, which must be cleared first. It also accepts a
        // minus sign and wraps the value, hence the separate test for '-'. The number is dropped;
        // args keeps the text.
        errno = 0;
        std::strtoull(v.c_str(), &e2, 10);
        if (v.empty() || v[0] == '-' || *e2 != '\0' || errno == ERANGE) {
          err = "line " + std::to_string(n) + ": \"" + v + "\" is not a seed (a whole number)";
          return false;
        }
      } else if (ev.verb == "screen") {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // The fourth conversion catches trailing text: "1280x720" yields 3, "1280x720p" yields 4
        // and is refused.
        if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 16 ||
            h < 16 || w > 8192 || h > 8192) {
          err = "line " + std::to_string(n) + ": \"" + v + "\" is not a screen size such as 1280x720";
          return false;
        }
      } else if (ev.verb == "dt") {
        double dt = std::strtod(v.c_str(), &e2);
        if (*e2 != '\0' || !(dt >= 1e-4 && dt <= 1.0)) {
          err = "line " + std::to_string(n) + ": \"" + v + "\" is not a frame time (1e-4 to 1 s)";
          return false;
        }
      }
    } else if (ev.verb == "key" || ev.verb == "keydown" || ev.verb == "keyup") {
      if (!want(1, 1)) return false;
      if (!key_from_name(ev.args[0])) {
        err = "line " + std::to_string(n) + ": unknown key \"" + ev.args[0] +
              "\" (escape, backspace, up, down, left, right, lctrl)";
        return false;
      }
    } else if (ev.verb != "set") {
      // set was checked while its arguments were read, so it skips this branch.
      err = "line " + std::to_string(n) + ": unknown verb \"" + ev.verb +
            "\" (press, hold, release, key, keydown, keyup, set, dump, seed, dt, scene, screen)";
      return false;
    }
    out.push_back(std::move(ev));
  }
  return true;
}

}  // namespace eng
