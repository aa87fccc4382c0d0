// The calls the page's script answers (bridge.js hands each to window.snekPage), and the
// layout of one drawn item in the float stream the canvas reads.
#pragma once

#include <cstdint>

namespace app::web {

// One item of the draw stream: kItemFloats floats.
//   quad: 0 kind (0), 1 sprite index (-1: a plain rectangle), 2..3 centre, 4..5 size,
//         6 angle (degrees clockwise), 7..10 colour rgba, 11 flips (1 x, 2 y),
//         12..15 the part of the sprite shown (u, v, width, height)
//   text: 0 kind (1), 1 index of its text in the frame's texts, 2..5 rectangle (x, y,
//         width, height), 6 font size, 7..10 colour rgba, 11 alignment (eng::TextAlign)
inline constexpr int kItemFloats = 16;

extern "C" {
// A frame laid out for `width` x `height` pixels, cleared to `clear` (rgb), its texts
// separated by '\x1f'. `quality` is the game's quality level, 0..3.
void snek_js_draw(const float* items, int count, const char* texts, int texts_len, int width,
                  int height, float clear_r, float clear_g, float clear_b, int quality);
// Sprite names are sent once each; the draw stream refers to them by index.
void snek_js_sprite(int index, const char* name);
// A clip made for the page's audio: interleaved stereo floats at `rate`.
void snek_js_clip(int index, const float* samples, int frames, int rate);
void snek_js_voice_start(double id, int clip, float volume, float pitch, int loop);
// op: 0 stop, 1 pause, 2 resume, 3 volume (value)
void snek_js_voice_op(double id, int op, float value);
// The persistent folder changed: the page writes it to IndexedDB.
void snek_js_persist();
// A report line for whoever watches the page (tests, tools): `kind` and a JSON text.
void snek_js_report(const char* kind, const char* json);
}

}  // namespace app::web
