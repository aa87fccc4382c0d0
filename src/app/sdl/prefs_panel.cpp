/*
 * Runs the preferences panel: handle turns an SDL event into a move, a changed value or a closing,
 * and draw builds the picture of the current state. A row number is the common currency:
 * caption_of, value_of, step and activate all read it the same way. Activating an action row sets
 * waiting_, and from then on handle gives the next fresh key or button to that action instead of
 * navigating. handle and draw both take positions from layout, so a click lands on the row that is
 * seen.
 */
#include "app/sdl/prefs_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/sdl/overlay.h"

namespace app::sdl {

namespace {
// Rows: four value rows, then one per action, then Close.
constexpr int kValueRows = 4;
// The order must match the row cases in value_of and step.
const char* const kValueCaptions[kValueRows] = {"Music volume", "Effects volume", "Touch controls",
                                                 "Window"};

// Keys and the controller move through the panel alike.
enum class Nav { None, Up, Down, Left, Right, Activate, Close };
// handle consults this table only while no binding is awaited, so every key here except Escape can
// itself be bound to an action.
const std::pair<SDL_Scancode, Nav> kKeyNav[] = {
    {SDL_SCANCODE_UP, Nav::Up},           {SDL_SCANCODE_DOWN, Nav::Down},
    {SDL_SCANCODE_LEFT, Nav::Left},       {SDL_SCANCODE_RIGHT, Nav::Right},
    {SDL_SCANCODE_RETURN, Nav::Activate}, {SDL_SCANCODE_KP_ENTER, Nav::Activate},
    {SDL_SCANCODE_SPACE, Nav::Activate},  {SDL_SCANCODE_ESCAPE, Nav::Close},
};
const std::pair<SDL_GameControllerButton, Nav> kPadNav[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Nav::Up},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Nav::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Nav::Left},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Nav::Right},
    {SDL_CONTROLLER_BUTTON_A, Nav::Activate},      {SDL_CONTROLLER_BUTTON_B, Nav::Close},
    {SDL_CONTROLLER_BUTTON_BACK, Nav::Close},      {SDL_CONTROLLER_BUTTON_START, Nav::Close},
};

// Held arrow keys repeat and keep moving; a held Enter or Space counts once, so it does not flip a
// setting over and over.
Nav nav_of(const SDL_Event& ev) {
  if (ev.type == SDL_KEYDOWN) {
    for (auto [k, n] : kKeyNav)
      if (k == ev.key.keysym.scancode) return ev.key.repeat && n == Nav::Activate ? Nav::None : n;
  } else if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
    for (auto [b, n] : kPadNav)
      if (b == ev.cbutton.button) return n;
  }
  return Nav::None;
}

std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }
}  // namespace

// 4 value rows, 8 actions and Close make 13, numbered 0 to 12.
int PrefsPanel::rows() const { return kValueRows + static_cast<int>(Preferences::actions().size()) + 1; }

std::string PrefsPanel::caption_of(int row) const {
  if (row < kValueRows) return kValueCaptions[row];
  const size_t a = static_cast<size_t>(row - kValueRows);
  if (a < Preferences::actions().size()) return Preferences::actions()[a].caption;
  return "Close";
}

// For an action the text is key, slash, controller: by default bite reads "Space   /   a" and move
// reads "W   /   left stick". Close has no value.
std::string PrefsPanel::value_of(int row) const {
  switch (row) {
    case 0:
      return percent(prefs_.music);
    case 1:
      return percent(prefs_.effects);
    case 2:
      return prefs_.touch == Preferences::Touch::Shown    ? "Shown"
             : prefs_.touch == Preferences::Touch::Hidden ? "Hidden"
                                                          : "After the first touch";
    case 3:
      return prefs_.fullscreen ? "Full screen" : "Windowed";
    default:
      break;
  }
  const size_t a = static_cast<size_t>(row - kValueRows);
  if (a >= Preferences::actions().size()) return "";
  const std::string id = Preferences::actions()[a].id;
  if (waiting_ && row == row_) return "Press a key or a button...";
  // Absent and emptied bindings both show as a dash; an emptied one is left behind when its name
  // is bound to another action.
  auto get = [&](const std::map<std::string, std::string>& m) {
    auto it = m.find(id);
    return it == m.end() || it->second.empty() ? std::string("-") : it->second;
  };
  // The sticks and the trigger always work as well; they are not rebound here.
  std::string pad = get(prefs_.buttons);
  if (pad == "-" && (id == "move" || id == "turn-left" || id == "turn-right")) pad = "left stick";
  if (pad == "-" && id == "sprint") pad = "right trigger";
  return get(prefs_.keys) + "   /   " + pad;
}

PrefsPanel::Result PrefsPanel::step(int row, int dir) {
  // Rounding to tenths stops float error from building up and brings hand-edited values onto the
  // grid: 0.72 stepped up is 0.82, which becomes 0.8.
  auto vol = [&](float& v) { v = std::clamp(std::round((v + 0.1f * dir) * 10) / 10, 0.f, 1.f); };
  switch (row) {
    case 0:
      vol(prefs_.music);
      return Result::Changed;
    case 1:
      vol(prefs_.effects);
      return Result::Changed;
    case 2: {
      // Adding 3 keeps the remainder from going negative: left from Auto is (0 + 3 - 1) % 3 = 2,
      // Hidden. This relies on Touch having three values, numbered from 0.
      int t = (static_cast<int>(prefs_.touch) + 3 + dir) % 3;
      prefs_.touch = static_cast<Preferences::Touch>(t);
      return Result::Changed;
    }
    case 3:
      // With two states, left and right both flip it.
      prefs_.fullscreen = !prefs_.fullscreen;
      return Result::Changed;
    default:
      return Result::None;
  }
}

// The wait applies to row_, not to `row`, so the two must be equal on entry for an action row; the
// click path sets row_ before it calls.
PrefsPanel::Result PrefsPanel::activate(int row) {
  if (row < kValueRows) return step(row, 1);
  if (row == rows() - 1) return Result::Closed;
  waiting_ = true;
  return Result::None;
}

// px and py scale mouse positions to output pixels. Finger positions come as fractions of the
// window and are multiplied by the output size instead.
PrefsPanel::Result PrefsPanel::handle(const SDL_Event& ev, int out_w, int out_h, float px, float py) {
  const int n = rows();
  if (waiting_) {
    // activate starts a wait just for action rows, and row_ does not move until it ends, so this
    // index stays within actions.
    const size_t a = static_cast<size_t>(row_ - kValueRows);
    const std::string id = Preferences::actions()[a].id;
    // Repeats are skipped, or the Enter still held from activating the row would bind itself.
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
      waiting_ = false;
      if (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return Result::None;  // cancelled
      prefs_.bind_key(id, SDL_GetScancodeName(ev.key.keysym.scancode));
      return Result::Changed;
    }
    if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
      waiting_ = false;
      const auto b = static_cast<SDL_GameControllerButton>(ev.cbutton.button);
      // B and Back cancel and keep the old binding. Start closes the panel at other times, but
      // here it can be bound.
      if (b == SDL_CONTROLLER_BUTTON_B || b == SDL_CONTROLLER_BUTTON_BACK) return Result::None;
      prefs_.bind_button(id, SDL_GameControllerGetStringForButton(b));
      return Result::Changed;
    }
    return Result::None;
  }
  switch (nav_of(ev)) {
    case Nav::Up:
      // Adding n before the remainder wraps the top row to the bottom: (0 + 13 - 1) % 13 = 12.
      row_ = (row_ + n - 1) % n;
      return Result::None;
    case Nav::Down:
      row_ = (row_ + 1) % n;
      return Result::None;
    case Nav::Left:
      return step(row_, -1);
    case Nav::Right:
      return step(row_, 1);
    case Nav::Activate:
      return activate(row_);
    case Nav::Close:
      return Result::Closed;
    case Nav::None:
      break;
  }
  // SDL can also report a touch as a mouse press. Those copies are left out, so one tap does not
  // act twice.
  const bool mouse = ev.type == SDL_MOUSEBUTTONDOWN && ev.button.which != SDL_TOUCH_MOUSEID;
  if (mouse || ev.type == SDL_FINGERDOWN) {
    const float x = mouse ? ev.button.x * px : ev.tfinger.x * static_cast<float>(out_w);
    const float y = mouse ? ev.button.y * py : ev.tfinger.y * static_cast<float>(out_h);
    const Layout l = layout(out_w, out_h);
    // A press to the left or right of the panel closes it at any height; one above the first row,
    // within the panel's width, does nothing.
    if (x < l.x || x > l.x + l.w || y < l.top) return x < l.x || x > l.x + l.w ? Result::Closed : Result::None;
    // y is at or below l.top here, so the cast rounds down: at 1280x720, top is 136 and row_h 36,
    // so y 250 gives 114 / 36 = 3.17, row 3. Presses below Close fall out at the next check.
    const int row = static_cast<int>((y - l.top) / l.row_h);
    if (row < 0 || row >= n) return Result::None;
    row_ = row;
    // The right quarter of the row steps up and the rest steps down, caption included. At 1280x720
    // the panel spans 210 to 1070, so the border is at x 855.
    if (row < kValueRows) return step(row, x < l.x + l.w * 0.75f ? -1 : 1);
    return activate(row);
  }
  return Result::None;
}

PrefsPanel::Layout PrefsPanel::layout(int width, int height) const {
  const float u = unit(width, height);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const float w = std::min(W - 40 * u, 860 * u), row_h = 36 * u;
  const float h = 110 * u + row_h * static_cast<float>(rows()) + 50 * u;
  const float x = (W - w) * 0.5f, y = std::max(8.f, (H - h) * 0.5f);
  // The values are given by position, so they must follow the order of Layout's fields. The rows
  // start 90 units below the panel's top, leaving room for the title and the column note.
  return {x, y, w, row_h, u, y + 90 * u};
}

std::vector<eng::DrawItem> PrefsPanel::draw(int width, int height) const {
  const Layout l = layout(width, height);
  const float u = l.u;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  std::vector<eng::DrawItem> out;
  out.push_back(box(0, 0, W, H, {0.02f, 0.05f, 0.02f, 0.62f}));
  const float h = l.top - l.y + l.row_h * static_cast<float>(rows()) + 50 * u;
  out.push_back(box(l.x, l.y, l.w, h, {0.13f, 0.20f, 0.12f, 0.96f}));
  out.push_back(box(l.x, l.y, l.w, 6 * u, kAccent));
  out.push_back(label("Preferences", l.x + 30 * u, l.y + 20 * u, l.w - 60 * u, 50 * u, 38 * u, kAccent));
  out.push_back(label("keyboard / controller", l.x + l.w * 0.45f, l.y + 56 * u, l.w * 0.5f, 30 * u, 17 * u,
                      kSoft));
  for (int r = 0; r < rows(); ++r) {
    const float y = l.top + l.row_h * static_cast<float>(r);
    // The highlight is pushed before the row's texts so that it lies under them.
    if (r == row_) out.push_back(box(l.x + 16 * u, y, l.w - 32 * u, l.row_h, {1, 1, 1, 0.14f}));
    const bool close = r == rows() - 1;
    out.push_back(label(caption_of(r), l.x + 30 * u, y, l.w * 0.4f, l.row_h, 21 * u, close ? kAccent : kInk,
                        close ? eng::TextAlign::Center : eng::TextAlign::Left));
    if (!close) {
      std::string v = value_of(r);
      // The arrows mark rows that left and right can change; on action rows step does nothing.
      if (r < kValueRows) v = "<  " + v + "  >";
      out.push_back(label(v, l.x + l.w * 0.45f, y, l.w * 0.52f, l.row_h, 21 * u, kSoft));
    }
  }
  out.push_back(label(waiting_ ? "Escape cancels" : "Enter rebinds the chosen action; Escape closes",
                      l.x, l.top + l.row_h * static_cast<float>(rows()) + 8 * u, l.w, 32 * u, 17 * u, kSoft,
                      eng::TextAlign::Center));
  return out;
}

}  // namespace app::sdl
