/*
 * Turns a window size, and for some panels a text or an opacity, into a list of quads and texts.
 * Each panel takes its scale from unit, works out its rectangle from that, and adds items through
 * box and label in painting order, so a background comes before the text upon it. Nothing is kept
 * between calls apart from the constant help table, so a new window size takes effect at the next
 * call.
 */
#include "app/sdl/overlay.h"

#include <algorithm>

namespace app::sdl {

// x and y are the top-left corner, but a quad is placed by its centre: x 10 with w 20 gives centre
// 20.
eng::DrawItem box(float x, float y, float w, float h, eng::Color c) {
  eng::DrawItem it;
  it.kind = eng::DrawItem::Kind::Quad;
  it.quad.center = {x + w * 0.5f, y + h * 0.5f};
  it.quad.size = {w, h};
  it.quad.color = c;
  return it;
}

eng::DrawItem label(const std::string& s, float x, float y, float w, float h, float px, eng::Color c,
                    eng::TextAlign a) {
  eng::DrawItem it;
  it.kind = eng::DrawItem::Kind::Text;
  it.text.text = s;
  it.text.rect = {x, y, w, h};
  it.text.font_size = px;
  it.text.color = c;
  it.text.align = a;
  return it;
}

// The tighter side wins: 1280x720 gives min(1, 1.16) = 1, while 800x720 gives 800 / 1100 = 0.73.
float unit(int width, int height) {
  return std::min(static_cast<float>(height) / 720.f, static_cast<float>(width) / 1100.f);
}


// An empty string marks an action with no control of that kind. A null pointer is not allowed, as
// help_overlay dereferences each cell to test it.
const std::vector<HelpRow>& help_rows() {
  static const std::vector<HelpRow> rows = {
      {"Turn", "A / D", "Left stick \u2190 \u2192", "Turn buttons"},
      {"Crawl", "W", "Left stick \u2191", "Move joystick"},
      {"Sprint", "Left Shift", "Right trigger", "Sprint joystick"},
      {"Bite, eat", "Space", "A", "Bite button"},
      {"Drink, rest", "E", "X", "Interact button"},
      {"Answer a prompt", "Arrow keys", "D-pad", "Arrow buttons"},
      {"Scent view", "Tab", "Y", "Scent buttons"},
      {"Pause", "Escape", "Start", ""},
      {"This panel", "F1", "Back", ""},
      {"Full screen", "F11", "", ""},
      {"Save a replay", "F9", "", ""},
  };
  return rows;
}

std::vector<eng::DrawItem> help_overlay(int width, int height) {
  const float u = unit(width, height);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  std::vector<eng::DrawItem> out;
  out.push_back(box(0, 0, W, H, {0.02f, 0.05f, 0.02f, 0.62f}));
  const auto& rows = help_rows();
  const float row_h = 40 * u, pad = 30 * u;
  const float pw = std::min(W - 40 * u, 1000 * u);
  // Two pads, 70 for the title, the rows plus one for the column heads, and 40 for the closing
  // line. At 1280x720 the 11 rows give 60 + 70 + 480 + 40 = 650, so py is 35.
  const float ph = pad * 2 + 70 * u + row_h * (static_cast<float>(rows.size()) + 1) + 40 * u;
  const float px = (W - pw) * 0.5f, py = std::max(10.f, (H - ph) * 0.5f);
  out.push_back(box(px, py, pw, ph, {0.13f, 0.20f, 0.12f, 0.94f}));
  out.push_back(box(px, py, pw, 6 * u, kAccent));
  out.push_back(label("Controls", px + pad, py + pad, pw - 2 * pad, 50 * u, 40 * u, kAccent));
  // Column starts as fractions of the inner width. Cell widths are chosen to end before or at the
  // next start: 0.29 + 0.24 = 0.53.
  const float cols[4] = {0.0f, 0.29f, 0.53f, 0.77f};
  const float inner = pw - 2 * pad;
  float y = py + pad + 70 * u;
  const char* heads[4] = {"", "Keyboard", "Controller", "Screen or mouse"};
  for (int c = 1; c < 4; ++c)
    out.push_back(
        label(heads[c], px + pad + cols[c] * inner, y, inner * 0.24f, row_h, 19 * u, kSoft));
  y += row_h;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Even rows get a faint stripe, pushed before the cells so it lies beneath their text.
    if (i % 2 == 0)
      out.push_back(box(px + pad - 10 * u, y, inner + 20 * u, row_h, {1, 1, 1, 0.05f}));
    const char* cells[4] = {rows[i].action, rows[i].keyboard, rows[i].controller, rows[i].screen};
    for (int c = 0; c < 4; ++c)
      if (*cells[c])
        out.push_back(label(cells[c], px + pad + cols[c] * inner, y,
                            inner * (c == 0 ? 0.28f : 0.24f), row_h, 21 * u,
                            c == 0 ? kInk : kSoft));
    y += row_h;
  }
  out.push_back(label("Press F1, Escape or click to play on", px, y + 8 * u, pw, 32 * u, 19 * u,
                      kSoft, eng::TextAlign::Center));
  return out;
}

std::vector<eng::DrawItem> hint_overlay(int width, int height, float alpha) {
  const float u = unit(width, height);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  alpha = std::clamp(alpha, 0.f, 1.f);
  std::vector<eng::DrawItem> out;
  // A fully faded hint gives an empty list, so the caller has nothing to draw.
  if (alpha <= 0) return out;
  const float w = 300 * u, h = 38 * u;
  const float x = (W - w) * 0.5f, y = H - h - 18 * u;
  out.push_back(box(x, y, w, h, {0.05f, 0.09f, 0.05f, 0.55f * alpha}));
  out.push_back(label("F1 shows the controls", x, y, w, h, 19 * u, {kInk.r, kInk.g, kInk.b, alpha},
                      eng::TextAlign::Center));
  return out;
}

std::vector<eng::DrawItem> note_overlay(int width, int height, const std::string& text, float alpha) {
  const float u = unit(width, height);
  const float W = static_cast<float>(width);
  // The bar is at most 980 units wide and keeps 20 units free on either side in a narrower window.
  const float w = std::min(W - 40 * u, 980 * u), h = 54 * u;
  const float x = (W - w) * 0.5f, y = 20 * u;
  std::vector<eng::DrawItem> out;
  out.push_back(box(x, y, w, h, {0.13f, 0.20f, 0.12f, 0.9f * alpha}));
  // A copy, because kSoft is a constant and the text has to fade along with the bar.
  eng::Color c = kSoft;
  c.a = alpha;
  out.push_back(label(text.c_str(), x, y + 12 * u, w, 32 * u, 20 * u, c, eng::TextAlign::Center));
  return out;
}

std::vector<eng::DrawItem> held_overlay(int width, int height) {
  const float u = unit(width, height);
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  std::vector<eng::DrawItem> out;
  out.push_back(box(0, 0, W, H, {0.02f, 0.05f, 0.02f, 0.55f}));
  // At 1280x720 the card is 520x120 at (380, 300), with its two lines at y 314 and 366.
  const float w = 520 * u, h = 120 * u;
  const float x = (W - w) * 0.5f, y = (H - h) * 0.5f;
  out.push_back(box(x, y, w, h, {0.13f, 0.20f, 0.12f, 0.94f}));
  out.push_back(label("Paused", x, y + 14 * u, w, 50 * u, 38 * u, kAccent, eng::TextAlign::Center));
  out.push_back(label("Click the window to carry on", x, y + 66 * u, w, 36 * u, 20 * u, kSoft,
                      eng::TextAlign::Center));
  return out;
}

}  // namespace app::sdl
