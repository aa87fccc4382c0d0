// The page's side of the calls the program makes (src/app/web/bridge.h). Each goes to
// window.snekPage, which page/front.js sets up before the program starts.
mergeInto(LibraryManager.library, {
  snek_js_draw: function (items, count, texts, textsLen, width, height, r, g, b, quality) {
    const floats = HEAPF32.subarray(items >> 2, (items >> 2) + count * 16);
    const text = textsLen > 0 ? UTF8ToString(texts, textsLen) : "";
    window.snekPage.draw(floats, count, text, width, height, r, g, b, quality);
  },
  snek_js_sprite: function (index, name) {
    window.snekPage.sprite(index, UTF8ToString(name));
  },
  snek_js_clip: function (index, samples, frames, rate) {
    window.snekPage.clip(index, HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * 2), frames, rate);
  },
  snek_js_voice_start: function (id, clip, volume, pitch, loop) {
    window.snekPage.voiceStart(id, clip, volume, pitch, loop !== 0);
  },
  snek_js_voice_op: function (id, op, value) {
    window.snekPage.voiceOp(id, op, value);
  },
  snek_js_persist: function () {
    window.snekPage.persist();
  },
  snek_js_report: function (kind, json) {
    window.snekPage.report(UTF8ToString(kind), UTF8ToString(json));
  },
});
