// The browser front end around the game's program (snek.js / snek.wasm): the loop, the
// canvas drawing of each frame's list, Web Audio, touch, mouse, keyboard and gamepad,
// full screen, pausing while hidden, and the persistent folder kept in IndexedDB.
//
// Page address options (all optional):
//   scene=NAME     the scene to open (default: the game's front scene, as scripts/play)
//   seed=N         the seed of the random numbers (default 1)
//   script=TEXT    an input script, in the desktop's format (docs/input-scripts.md)
//   frames=N       play N frames at a fixed frame time, then report and stop
//   dt=S           that frame time (default 1/60)
//   size=WxH       draw at this many pixels whatever the window's size (tests and
//                  pictures at a phone's size)
//   sound=1        start the sound at once (a browser allows it only when told to play
//                  sound without a touch, as a test's does)
//   report=1       post the reports (dumps, frame times, a picture of the canvas) to
//                  the serving test harness as well as logging them on the console
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("game");
  const card = document.getElementById("card");
  const ctx = canvas.getContext("2d", { alpha: false });

  const run = {
    frames: Math.max(0, parseInt(params.get("frames") || "0", 10) || 0),
    dt: parseFloat(params.get("dt") || "") || 1 / 60,
    report: params.get("report") === "1",
  };
  if (!(run.dt >= 1e-4 && run.dt <= 1)) run.dt = 1 / 60;
  const fixedSize = /^(\d{2,4})x(\d{2,4})$/.exec(params.get("size") || "");

  // ---- reports ------------------------------------------------------------------------
  const posts = [];
  function post(name, body) {
    if (!run.report) return;
    posts.push(fetch("report/" + name, { method: "POST", body: body }).catch(() => {}));
  }
  function report(kind, json) {
    console.log("SNEK " + kind + " " + json);
    post(kind.replace(/[^A-Za-z0-9_.-]/g, "_"), json);
  }

  // A fault in the page itself is reported too, so a test sees it.
  window.addEventListener("error", (e) => report("error", JSON.stringify(String(e.message))));
  window.addEventListener("unhandledrejection", (e) => report("error", JSON.stringify(String(e.reason))));

  function showCard(text, dim) {
    card.textContent = text;
    card.hidden = !text;
    card.classList.toggle("dim", !!dim);
  }

  // ---- the canvas's size ---------------------------------------------------------------
  // The drawing surface is the canvas in device pixels, as the desktop's is the window's.
  let width = 1, height = 1;
  function fit() {
    const dpr = Math.min(window.devicePixelRatio || 1, 3);
    const w = fixedSize ? +fixedSize[1] : Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = fixedSize ? +fixedSize[2] : Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (w === width && h === height) return;
    width = canvas.width = w;
    height = canvas.height = h;
    if (started) Module._snek_resize(w, h);
  }

  // ---- sprites -------------------------------------------------------------------------
  // Each sprite is its SVG file, rasterised by the browser at the size it is drawn and
  // kept; a tinted sprite is kept per tint. A few new sizes a frame at most, so a sprite
  // whose size animates does not rasterise every frame: past the budget the nearest size
  // made is scaled. Textures not drawn for a while are let go.
  const sprites = []; // index -> {name, img, ready, failed, sizes: Map(tint -> [tex])}
  const kNewPerFrame = 6;
  const kKeepFrames = 300;
  let madeThisFrame = 0;
  let frameNo = 0;
  const pendingImages = new Set();

  function sprite(index, name) {
    const img = new Image();
    const s = { name, img, ready: false, failed: false, sizes: new Map() };
    const done = new Promise((resolve) => {
      img.onload = () => { s.ready = true; resolve(); };
      img.onerror = () => {
        s.failed = true;
        console.warn(`snek: sprite "${name}" is missing (assets/sprites/${name}.svg)`);
        resolve();
      };
    });
    pendingImages.add(done);
    done.then(() => pendingImages.delete(done));
    img.src = "assets/sprites/" + encodeURIComponent(name) + ".svg";
    sprites[index] = s;
  }

  function makeTexture(s, w, h, tint) {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    const g = c.getContext("2d");
    if (s.failed) {
      // A missing sprite shows as a pale rounded panel, as on the desktop.
      g.fillStyle = "rgba(235,235,225,0.85)";
      g.strokeStyle = "rgba(255,255,255,0.95)";
      g.lineWidth = Math.max(1, Math.min(w, h) * 0.06);
      const r = Math.min(w, h) * 0.2;
      g.beginPath();
      g.roundRect ? g.roundRect(1, 1, w - 2, h - 2, r) : g.rect(1, 1, w - 2, h - 2);
      g.fill();
      g.stroke();
    } else {
      g.drawImage(s.img, 0, 0, w, h);
    }
    if (tint !== 0xffffff) {
      // The renderer's colour multiplies the sprite; its alpha stays the sprite's.
      g.globalCompositeOperation = "multiply";
      g.fillStyle = "#" + tint.toString(16).padStart(6, "0");
      g.fillRect(0, 0, w, h);
      g.globalCompositeOperation = "destination-in";
      if (s.failed) g.fillRect(0, 0, w, h);
      else g.drawImage(s.img, 0, 0, w, h);
    }
    return { canvas: c, w, h, used: frameNo };
  }

  function texture(s, w, h, tint) {
    let list = s.sizes.get(tint);
    if (!list) s.sizes.set(tint, (list = []));
    let best = null, bestD = Infinity;
    for (const t of list) {
      if (t.w === w && t.h === h) { t.used = frameNo; return t; }
      const d = Math.abs(t.w - w) + Math.abs(t.h - h);
      if (d < bestD) { best = t; bestD = d; }
    }
    if (best && madeThisFrame >= kNewPerFrame) { best.used = frameNo; return best; }
    madeThisFrame++;
    const t = makeTexture(s, Math.max(1, w), Math.max(1, h), tint);
    list.push(t);
    return t;
  }

  function forgetOld() {
    for (const s of sprites) {
      if (!s) continue;
      for (const [tint, list] of s.sizes) {
        const kept = list.filter((t) => frameNo - t.used < kKeepFrames);
        if (kept.length) s.sizes.set(tint, kept);
        else s.sizes.delete(tint);
      }
    }
  }

  // ---- texts ---------------------------------------------------------------------------
  const fonts = { game: "SnekGame", body: "SnekBody" };
  const fontsReady = Promise.all([
    new FontFace("SnekGame", "url(assets/fonts/DejaVuSans-Bold.ttf)").load(),
    new FontFace("SnekBody", "url(assets/fonts/DejaVuSans.ttf)").load(),
  ]).then((faces) => faces.forEach((f) => document.fonts.add(f)))
    .catch(() => console.warn("snek: the fonts could not be loaded; texts use the browser's"));

  const wrapCache = new Map();
  function lines(text, px, maxWidth) {
    const key = px + "|" + maxWidth + "|" + text;
    let out = wrapCache.get(key);
    if (out) return out;
    ctx.font = `${px}px ${fonts.game}, sans-serif`;
    out = [];
    for (const para of text.split("\n")) {
      if (maxWidth <= 0 || ctx.measureText(para).width <= maxWidth + 1) { out.push(para); continue; }
      let line = "";
      for (const word of para.split(" ")) {
        const next = line ? line + " " + word : word;
        if (line && ctx.measureText(next).width > maxWidth) { out.push(line); line = word; }
        else line = next;
      }
      out.push(line);
    }
    if (wrapCache.size > 500) wrapCache.clear();
    wrapCache.set(key, out);
    return out;
  }

  function drawText(str, x, y, w, h, size, r, g, b, a, align, shadows) {
    const px = Math.round(size);
    if (px < 4 || !str) return;
    const col = align % 3, row = Math.floor(align / 3);
    const wrapAt = w >= px * 2 ? w : 0;
    const ls = lines(str, px, wrapAt);
    const lineH = Math.round(px * 1.17);
    const blockH = ls.length * lineH;
    let top = row === 0 ? y : row === 2 ? y + h - blockH : y + (h - blockH) / 2;
    const ax = col === 0 ? x : col === 2 ? x + w : x + w / 2;
    ctx.font = `${px}px ${fonts.game}, sans-serif`;
    ctx.textAlign = col === 0 ? "left" : col === 2 ? "right" : "center";
    ctx.textBaseline = "top";
    const R = Math.round(r * 255), G = Math.round(g * 255), B = Math.round(b * 255);
    // A soft drop shadow keeps light words readable over grass and water.
    const light = 0.299 * R + 0.587 * G + 0.114 * B > 150;
    for (const line of ls) {
      if (shadows && light) {
        const off = Math.max(1, Math.floor(px / 16));
        ctx.globalAlpha = a * 0.5;
        ctx.fillStyle = "rgb(10,20,10)";
        ctx.fillText(line, Math.round(ax + off), Math.round(top + off));
      }
      ctx.globalAlpha = a;
      ctx.fillStyle = `rgb(${R},${G},${B})`;
      ctx.fillText(line, Math.round(ax), Math.round(top));
      top += lineH;
    }
  }

  // ---- one frame's drawing ---------------------------------------------------------------
  function byte(v) { return v <= 0 ? 0 : v >= 1 ? 255 : Math.round(v * 255); }

  let drawnIn = 0;  // milliseconds the last frame's drawing took
  function draw(f, count, textBlob, listW, listH, cr, cg, cb, quality) {
    const began = performance.now();
    frameNo++;
    madeThisFrame = 0;
    const texts = textBlob ? textBlob.split("\x1f") : [];
    // A list laid out for another size than the canvas's (a resize in between) is
    // stretched to it.
    const sx = width / listW, sy = height / listH;
    const smooth = quality >= 2;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.imageSmoothingEnabled = smooth;
    ctx.fillStyle = `rgb(${byte(cr)},${byte(cg)},${byte(cb)})`;
    ctx.fillRect(0, 0, width, height);
    for (let i = 0; i < count; i++) {
      const o = i * 16;
      if (f[o] === 1) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        drawText(texts[f[o + 1]], f[o + 2] * sx, f[o + 3] * sy, f[o + 4] * sx, f[o + 5] * sy,
                 f[o + 6] * sy, f[o + 7], f[o + 8], f[o + 9], f[o + 10], f[o + 11], smooth);
        continue;
      }
      const cx = f[o + 2] * sx, cy = f[o + 3] * sy, w = f[o + 4] * sx, h = f[o + 5] * sy;
      const angle = f[o + 6], a = Math.min(1, f[o + 10]);
      const si = f[o + 1];
      if (si < 0) {
        ctx.setTransform(1, 0, 0, 1, cx, cy);
        if (angle) ctx.rotate(angle * Math.PI / 180);
        ctx.globalAlpha = a;
        ctx.fillStyle = `rgb(${byte(f[o + 7])},${byte(f[o + 8])},${byte(f[o + 9])})`;
        ctx.fillRect(-w / 2, -h / 2, w, h);
        continue;
      }
      const s = sprites[si];
      if (!s || (!s.ready && !s.failed)) continue;  // still loading: drawn once it is in
      const u = f[o + 12], v = f[o + 13], sw = f[o + 14], sh = f[o + 15];
      if (!(sw > 0 && sh > 0)) continue;
      // The texture stands for the whole sprite; the quad shows the part (u, v, sw, sh)
      // of it (a filled bar shows its left part at the bar's full scale).
      const fullW = Math.round(w / sw), fullH = Math.round(h / sh);
      const tint = (byte(f[o + 7]) << 16) | (byte(f[o + 8]) << 8) | byte(f[o + 9]);
      const t = texture(s, fullW, fullH, tint);
      const srcX = u * t.w, srcY = v * t.h;
      const srcW = Math.min(t.w - srcX, Math.max(1, sw * t.w));
      const srcH = Math.min(t.h - srcY, Math.max(1, sh * t.h));
      if (srcW <= 0 || srcH <= 0) continue;
      ctx.globalAlpha = a;
      const flips = f[o + 11];
      if (!angle && !flips) {
        // Whole pixels, so a texture made at the drawn size is copied 1:1.
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(t.canvas, srcX, srcY, srcW, srcH, Math.round(cx - w / 2),
                      Math.round(cy - h / 2), Math.round(w), Math.round(h));
        continue;
      }
      ctx.setTransform(1, 0, 0, 1, cx, cy);
      if (angle) ctx.rotate(angle * Math.PI / 180);
      if (flips) ctx.scale(flips & 1 ? -1 : 1, flips & 2 ? -1 : 1);
      ctx.drawImage(t.canvas, srcX, srcY, srcW, srcH, -w / 2, -h / 2, w, h);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    if (frameNo % 60 === 0) forgetOld();
    drawnIn = performance.now() - began;
  }

  // ---- sound ---------------------------------------------------------------------------
  // The browser lets sound start only from a touch, a click or a key. Until then voices
  // are only noted: looped ones (music, ambience) start when sound does.
  let audio = null, master = null;
  const clips = []; // index -> AudioBuffer
  const voices = new Map(); // id -> voice
  let voicesPlayed = 0;

  function startAudio() {
    if (audio) { if (audio.state !== "running") audio.resume(); return; }
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    audio = new AC();
    master = audio.createGain();
    master.connect(audio.destination);
    audio.resume();
    Module._snek_audio_ready(audio.sampleRate);
    for (const v of voices.values()) if (!clips[v.clip]) Module._snek_clip_wanted(v.clip);
    for (const v of voices.values()) playVoice(v, 0);
  }

  function clip(index, samples, frames, rate) {
    if (!audio) return;
    const buf = audio.createBuffer(2, frames, rate);
    const l = buf.getChannelData(0), r = buf.getChannelData(1);
    for (let i = 0; i < frames; i++) { l[i] = samples[2 * i]; r[i] = samples[2 * i + 1]; }
    clips[index] = buf;
    for (const v of voices.values()) if (v.clip === index && !v.node) playVoice(v, 0);
  }

  function playVoice(v, offset) {
    if (!audio || v.node || v.paused || !clips[v.clip]) return;
    const src = audio.createBufferSource();
    src.buffer = clips[v.clip];
    src.loop = v.loop;
    src.playbackRate.value = v.pitch;
    const gain = audio.createGain();
    gain.gain.value = v.volume;
    src.connect(gain).connect(master);
    src.start(0, offset % src.buffer.duration);
    v.node = src;
    v.gain = gain;
    voicesPlayed++;
    v.startedAt = audio.currentTime;
    v.offset = offset;
    src.onended = () => {
      if (v.node !== src) return;
      v.node = null;
      if (!v.loop) voices.delete(v.id);
    };
  }

  function voiceStart(id, clipIndex, volume, pitch, loop) {
    const v = { id, clip: clipIndex, volume, pitch, loop, node: null, paused: false };
    if (!audio && !loop) return;  // a one-shot before sound runs is not heard
    voices.set(id, v);
    if (audio && !clips[clipIndex]) Module._snek_clip_wanted(clipIndex);
    playVoice(v, 0);
  }

  function position(v) {
    return v.offset + (audio.currentTime - v.startedAt) * v.pitch;
  }

  function voiceOp(id, op, value) {
    const v = voices.get(id);
    if (!v) return;
    if (op === 0) {
      // A sounding voice fades over 25 ms instead of clicking off.
      voices.delete(id);
      if (v.node) {
        const t = audio.currentTime;
        v.gain.gain.setValueAtTime(v.gain.gain.value, t);
        v.gain.gain.linearRampToValueAtTime(0, t + 0.025);
        v.node.stop(t + 0.03);
        v.node = null;
      }
    } else if (op === 1) {
      if (v.node) {
        v.offset = position(v);
        const n = v.node;
        v.node = null;
        n.stop();
      }
      v.paused = true;
    } else if (op === 2) {
      v.paused = false;
      playVoice(v, v.offset || 0);
    } else if (op === 3) {
      v.volume = value;
      if (v.gain) v.gain.gain.setValueAtTime(value, audio.currentTime);
    }
  }

  // ---- the persistent folder -----------------------------------------------------------
  // /data lives in IndexedDB (emscripten's IDBFS), whose writes take several turns of the
  // page's loop. A page that is being closed or reloaded gets none of them, so what /data
  // holds at that moment also goes to localStorage, which writes at once; the next visit
  // lays it over what IndexedDB gives back, and it is dropped once IndexedDB has it too.
  const kPending = "snek-data-pending";
  let syncing = false, syncAgain = false, synced = Promise.resolve(), syncedNow = null;
  let pendingSince = null;  // when this page last wrote (or laid) the localStorage copy
  function persist() {
    if (syncing) { syncAgain = true; return; }
    if (!syncedNow) synced = new Promise((resolve) => { syncedNow = resolve; });
    syncing = true;
    const started = performance.now();
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        console.warn("snek: the settings could not be kept in this browser: " + err);
      } else if (pendingSince !== null && started >= pendingSince) {
        pendingSince = null;
        try { localStorage.removeItem(kPending); } catch (_) {}
      }
      if (syncAgain) { syncAgain = false; persist(); return; }
      const done = syncedNow;
      syncedNow = null;
      done();
    });
  }

  function toBase64(bytes) {
    let bin = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(bin);
  }
  function fromBase64(text) {
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  }

  // Every file of /data into localStorage now, and IndexedDB as soon as it can.
  function keepAtOnce() {
    const FS = Module.FS, files = {};
    (function walk(dir) {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name, mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path);
        else if (FS.isFile(mode)) files[path] = toBase64(FS.readFile(path));
      }
    })("/data");
    try {
      localStorage.setItem(kPending, JSON.stringify({ files }));
      pendingSince = performance.now();
    } catch (e) {
      console.warn("snek: the settings may not outlast this page: " + e);
    }
    persist();
  }

  // What the last page kept at once, over the folder IndexedDB gave back; true if any.
  function layPending() {
    let pending = null;
    try { pending = JSON.parse(localStorage.getItem(kPending) || "null"); } catch (_) {}
    if (!pending || typeof pending.files !== "object" || !pending.files) return false;
    const FS = Module.FS;
    for (const [path, data] of Object.entries(pending.files)) {
      const parts = path.split("/");
      if (parts[1] !== "data" || parts.length < 3 || parts.some((p, i) => i > 0 && (!p || p === "." || p === "..")))
        continue;
      try {
        for (let i = 3; i < parts.length; i++) {
          const dir = parts.slice(0, i).join("/");
          if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
        }
        FS.writeFile(path, fromBase64(String(data)));
      } catch (e) {
        console.warn(`snek: ${path} kept by the last visit could not be laid back: ${e}`);
      }
    }
    return true;
  }

  window.snekPage = { draw, sprite, clip, voiceStart, voiceOp, persist, report };

  // ---- input ---------------------------------------------------------------------------
  let started = false, ended = false, held = false, firstTouch = true;

  function canvasPoint(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * (width / r.width), (e.clientY - r.top) * (height / r.height)];
  }

  function firstGesture(e) {
    startAudio();
    if (!firstTouch) return;
    firstTouch = false;
    // Full screen and a landscape screen on a phone, where the browser allows it.
    if (e.pointerType === "touch" && document.documentElement.requestFullscreen &&
        !document.fullscreenElement) {
      document.documentElement.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock &&
                    screen.orientation.lock("landscape"))
        .catch(() => {});
    }
  }

  const phase = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 };
  function onPointer(e) {
    if (!started || ended) return;
    e.preventDefault();
    if (e.type === "pointerdown") {
      if (e.pointerType === "mouse" && e.button !== 0) return;
      firstGesture(e);
      canvas.focus();
      if (held) { carryOn(); return; }  // the touch that brings the game back is not a press
      try { canvas.setPointerCapture(e.pointerId); } catch (_) {}
    }
    if (held) return;
    const [x, y] = canvasPoint(e);
    Module._snek_pointer(e.pointerId, phase[e.type], x, y);
  }
  for (const t of Object.keys(phase)) canvas.addEventListener(t, onPointer, { passive: false });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  function onKey(e) {
    if (!started || ended || e.repeat) return;
    const down = e.type === "keydown";
    if (down) firstGesture(e);
    if (held) { if (down) carryOn(); return; }
    const code = e.code;
    const used = Module.ccall("snek_key", "number", ["string", "number"], [code, down ? 1 : 0]);
    if (used) e.preventDefault();
  }
  window.addEventListener("keydown", onKey);
  window.addEventListener("keyup", onKey);

  function pollPad() {
    if (!navigator.getGamepads) return;
    let pad = null;
    for (const p of navigator.getGamepads()) if (p && p.connected) { pad = p; break; }
    if (!pad) return;
    let bits = 0;
    pad.buttons.forEach((b, i) => { if (i < 31 && b.pressed) bits |= 1 << i; });
    const trigger = pad.buttons[7] ? pad.buttons[7].value : 0;
    if (bits) startAudio();
    Module._snek_pad(bits >>> 0, pad.axes[0] || 0, pad.axes[1] || 0, trigger);
  }

  // ---- hidden page ---------------------------------------------------------------------
  // Hidden, the game is not stepped and its sound is held; it goes on with the next touch
  // (or key), which is not taken as a press.
  function hold() {
    if (held || !started || ended) return;
    held = true;
    Module._snek_release_all();
    if (audio) audio.suspend();
    showCard("Paused\ntouch to carry on", true);
  }
  function carryOn() {
    held = false;
    showCard("");
    if (audio) audio.resume();
    last = -1;
  }
  // Hidden, a phone may close the page without another word; a page being left gets no
  // more turns: the settings are written and kept at once either way.
  function keepSettings() {
    if (!started || ended) return;
    Module._snek_keep_settings();
    keepAtOnce();
  }
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) return;
    hold();
    keepSettings();
  });
  window.addEventListener("pagehide", keepSettings);

  // ---- the loop ------------------------------------------------------------------------
  let last = -1, played = 0;
  const frameTimes = [], drawTimes = [];

  function finish(code) {
    ended = true;
    Promise.all([...pendingImages, fontsReady]).then(() => {
      Module._snek_redraw();
      const quantile = (list, q) => {
        const sorted = list.slice().sort((a, b) => a - b);
        return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0;
      };
      // Frame times: the whole call (rules, draw list, canvas calls) and the canvas calls
      // alone; the first second is left out (sprites rasterised, clips made).
      const steady = frameTimes.slice(Math.min(60, frameTimes.length >> 1));
      const steadyDraw = drawTimes.slice(Math.min(60, drawTimes.length >> 1));
      report("frames", JSON.stringify({
        code, frames: played, width, height, median_ms: quantile(steady, 0.5),
        p90_ms: quantile(steady, 0.9), max_ms: quantile(steady, 1),
        draw_median_ms: quantile(steadyDraw, 0.5), first_second_max_ms: quantile(frameTimes.slice(0, 60), 1),
      }));
      report("sound", JSON.stringify({
        state: audio ? audio.state : "off", clips: clips.filter(Boolean).length, played: voicesPlayed,
      }));
      Module.ccall("snek_dump", null, ["string"], ["end"]);
      post("canvas.png", dataToBlob(canvas.toDataURL("image/png")));
      Module._snek_end();
      synced.then(() => Promise.all(posts)).then(() => post("done", String(code)));
    });
    if (run.frames === 0)
      showCard(code === 0 ? "The game has ended\nreload the page to play again"
                          : "The game stopped\nthe browser's console says why", true);
  }

  function dataToBlob(url) {
    return new Blob([fromBase64(url.slice(url.indexOf(",") + 1))], { type: "image/png" });
  }

  function tick(now) {
    if (ended) return;
    requestAnimationFrame(tick);
    if (held) return;
    fit();
    // Real frame times capped at 1/20 s, so a stall never teleports the snake; a test run
    // steps at its fixed frame time.
    let dt = run.frames ? run.dt : last < 0 ? 1 / 60 : Math.min(Math.max((now - last) / 1000, 1e-4), 1 / 20);
    last = now;
    pollPad();
    const t0 = performance.now();
    const code = Module._snek_frame(dt);
    frameTimes.push(performance.now() - t0);
    drawTimes.push(drawnIn);
    if (frameTimes.length > 100000) { frameTimes.splice(0, 50000); drawTimes.splice(0, 50000); }
    played++;
    canvas.style.cursor = Module._snek_cursor_visible() ? "" : "none";
    if (code >= 0) return finish(code);
    if (run.frames && played >= run.frames) return finish(0);
  }

  function start() {
    fit();
    let script = "";
    if (params.has("script")) {
      script = "/tmp/input.txt";
      Module.FS.writeFile(script, params.get("script"));
    }
    const seed = parseInt(params.get("seed") || "1", 10) || 1;
    const code = Module.ccall("snek_start", "number", ["string", "string", "number", "number", "number"],
                              [params.get("scene") || "", script, seed, width, height]);
    started = true;
    if (code !== 0) {
      finish(code);
      return;
    }
    showCard("");
    if (params.get("sound") === "1") startAudio();
    requestAnimationFrame(tick);
  }

  window.addEventListener("resize", fit);

  // The program's module: the persistent folder is read back from IndexedDB before the
  // game starts, so the settings of the last visit are there for its first frame.
  window.Module = {
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdir("/data");
      FS.mount(Module.IDBFS, {}, "/data");
      Module.addRunDependency("snek-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("snek: the settings of earlier visits could not be read: " + err);
        if (layPending()) {
          pendingSince = performance.now();
          persist();
        }
        Module.removeRunDependency("snek-data");
      });
    }],
    onRuntimeInitialized: start,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
  };
})();
