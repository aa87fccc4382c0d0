/*
 * Turns JSON recipes into interleaved stereo clips by adding up oscillators and noise. Recipes
 * keeps parsed recipes by name; synthesize takes one recipe with a length and a frame rate. For
 * each layer, read_layer checks the fields through a Reader and lays out a list of Events in
 * seconds, and render adds each Event to the output buffer, so layers mix by summing. Scaling to
 * the peak and fading the edges come last because they need the whole mix. Errors travel as a text
 * with a false return, and a failed synthesize leaves the output empty.
 */
#include "app/sdl/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>

#include "platform/storage/files.h"

#include "platform/storage/files.h"

namespace app::sdl {

using eng::Json;


// ---------------------------------------------------------------- the recipe file

bool Recipes::load_file(const std::filesystem::path& file, std::string& err) {
  // Cleared here as well as in load_json, since an unreadable or invalid file returns before
  // load_json is reached and must not leave the previous recipes behind.
  recipes_.clear();
  const std::string label = "assets/audio/recipes.json";
  std::string text, why;
  if (eng::storage::read_file(file, text, why, eng::storage::kMaxContentBytes) !=
      eng::storage::ReadResult::ok)
    return err = label + ": cannot be read" + (why.empty() ? "" : " (" + why + ")"), false;
  // With exceptions turned off, a parse error comes back as a discarded value, which is tested
  // next.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return err = label + ": not valid JSON", false;
  return load_json(doc, label, err);
}

bool Recipes::load_json(const Json& doc, const std::string& label, std::string& err) {
  recipes_.clear();
  // The order of the tests matters: indexing a const object is defined only for a key that is
  // there, so contains comes before the lookup.
  if (!doc.is_object() || !doc.contains("recipes") || !doc["recipes"].is_object())
    return err = label + ": expected an object with a \"recipes\" object", false;
  for (auto& [k, v] : doc.items())
    if (k != "recipes" && k != "comment") return err = label + ": unknown key \"" + k + "\"", false;
  // Recipes gather in a local map and move into place once all have passed, so a bad one late in
  // the file leaves nothing half loaded.
  std::map<std::string, Json> out;
  for (auto& [name, r] : doc["recipes"].items()) {
    if (!r.is_object()) return err = label + ": recipe \"" + name + "\": expected an object", false;
    out[name] = r;
  }
  recipes_ = std::move(out);
  return true;
}

// The pointer goes into the map itself, so it holds only until the next load clears the map. An
// unknown name gives null.
const Json* Recipes::find(const std::string& name) const {
  auto it = recipes_.find(name);
  return it == recipes_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- reading a recipe

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTau = 2 * kPi;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kMinEdge = 0.003;  // seconds of attack or release at least
constexpr double kMinBeats = 1.0 / 64, kMaxBeats = 1024;  // the length of one note

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, Low, High, Band };

struct Filter {
  FilterType type = FilterType::None;
  double from = 1000, to = 1000, q = 0.707;
};

// Start and length are in seconds, freq and to in Hz. The gain already includes the layer's own
// gain, so render must not apply Layer::gain again.
struct Event {
  double start, length, freq, to, gain;
};

// The initial values are what a recipe gets for a key it leaves out, except where read_layer
// derives the default from another field, as for to and length.
struct Layer {
  Wave wave = Wave::Sine;
  double freq = 440, to = 440;
  double start = 0, length = -1;
  double attack = 0.005, decay = 0, sustain = 1, release = 0.02;
  double gain = 1, pan = 0;
  Filter filter;
  double vib_rate = 0, vib_depth = 0, trem_rate = 0, trem_depth = 0;
  std::vector<std::pair<double, double>> partials{{1, 1}};
  double fm_ratio = 0, fm_index = 0, fm_to = 0;
  double drive = 0;
  double every = 0, step = 0, fade = 1;
  int count = 1;
  uint32_t seed = 1;
  std::vector<Event> events;
  bool spans = false;  // one event over the whole clip
};

// Collects the first error while a recipe is read. The text in where, such as "layer 2: ", goes in
// front of each reason; it is empty for the recipe's top-level fields.
struct Reader {
  std::string where;
  std::string err;

  // Returns false so that a check can fail and return in one statement. A later failure does not
  // replace the first.
  bool fail(const std::string& why) {
    if (err.empty()) err = where + why;
    return false;
  }
  // An absent key succeeds and leaves v alone, so callers put the default into v beforehand. A
  // wrong type or a value outside lo..hi, both ends allowed, fails and leaves v alone too.
  bool number(const Json& o, const char* key, double& v, double lo, double hi) {
    if (!o.contains(key)) return true;
    const Json& j = o[key];
    if (!j.is_number()) return fail(std::string("\"") + key + "\" must be a number");
    double d = j.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
      std::ostringstream s;
      s << "\"" << key << "\" must be between " << lo << " and " << hi;
      return fail(s.str());
    }
    v = d;
    return true;
  }
  // Must run before value() with a string default, which throws when the key holds another type.
  bool text(const Json& o, const char* key) {
    if (o.contains(key) && !o[key].is_string())
      return fail(std::string("\"") + key + "\" must be a name");
    return true;
  }
  // Turning down unknown keys makes a misspelt field an error instead of a silent default. A
  // "comment" key is accepted in any object checked here.
  bool keys(const Json& o, std::initializer_list<const char*> allowed) {
    for (auto& [k, v] : o.items()) {
      bool ok = k == "comment";
      for (const char* a : allowed) ok = ok || k == a;
      if (!ok) return fail("unknown key \"" + k + "\"");
    }
    return true;
  }
};

// "C4", "F#3", "Bb5" -> Hz; 0 when it is not a note.
double note_freq(const std::string& s) {
  // Semitones above C, since octave numbers change at C and not at A.
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2) return 0;
  char l = s[0];
  if (l < 'A' || l > 'G') return 0;
  int semi = kSemis[l - 'A'];
  size_t i = 1;
  if (s[i] == '#')
    ++semi, ++i;
  else if (s[i] == 'b')
    --semi, ++i;
  // A letter and accidental with no octave, such as "C#", ends here.
  if (i >= s.size()) return 0;
  char* end = nullptr;
  long oct = std::strtol(s.c_str() + i, &end, 10);
  if (*end != '\0' || oct < 0 || oct > 8) return 0;
  // A4 gives (4 + 1) * 12 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz. Cb4 has semi -1 and
  // lands on 59, the same as B3.
  int midi = static_cast<int>((oct + 1) * 12 + semi);
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

bool read_layer(Reader& rd, const Json& j, double clip, double tempo, int rate, Layer& L) {
  if (!j.is_object()) return rd.fail("expected an object");
  if (!rd.keys(j,
               {"wave",     "freq",    "to",      "notes", "repeat", "start",  "length",  "attack",
                "decay",    "sustain", "release", "gain",  "pan",    "filter", "vibrato", "tremolo",
                "partials", "fm",      "drive",   "every", "count",  "step",   "fade",    "seed"}))
    return false;
  if (!rd.text(j, "wave")) return false;
  const std::string wave = j.value("wave", std::string("sine"));
  if (wave == "sine")
    L.wave = Wave::Sine;
  else if (wave == "triangle")
    L.wave = Wave::Triangle;
  else if (wave == "square")
    L.wave = Wave::Square;
  else if (wave == "saw")
    L.wave = Wave::Saw;
  else if (wave == "noise")
    L.wave = Wave::Noise;
  else
    return rd.fail("unknown wave \"" + wave + "\" (sine, triangle, square, saw, noise)");
  // Half the frame rate is the highest pitch the output can hold, so it bounds the frequencies
  // read below.
  const double nyquist = rate * 0.5;
  if (!rd.number(j, "freq", L.freq, 1, nyquist)) return false;
  // Set between the two reads: a missing "to" then means a steady pitch, not a sweep to the 440 Hz
  // default.
  L.to = L.freq;
  if (!rd.number(j, "to", L.to, 1, nyquist)) return false;
  if (!rd.number(j, "start", L.start, 0, clip)) return false;
  // Likewise the rest of the clip is the default. An explicit length may run past the end; render
  // cuts it off or wraps it.
  L.length = clip - L.start;
  if (!rd.number(j, "length", L.length, 0.001, 3600)) return false;
  if (!rd.number(j, "attack", L.attack, 0, 60) || !rd.number(j, "decay", L.decay, 0, 60) ||
      !rd.number(j, "sustain", L.sustain, 0, 1) || !rd.number(j, "release", L.release, 0, 60) ||
      !rd.number(j, "gain", L.gain, 0, 10) || !rd.number(j, "pan", L.pan, -1, 1) ||
      !rd.number(j, "drive", L.drive, 0, 50) || !rd.number(j, "every", L.every, 0, 3600) ||
      !rd.number(j, "step", L.step, -48, 48) || !rd.number(j, "fade", L.fade, 0, 4))
    return false;
  double count = 1, seed = 1;
  if (!rd.number(j, "count", count, 1, 10000) || !rd.number(j, "seed", seed, 0, 4294967295.0))
    return false;
  // A fraction is dropped, so a count of 2.7 makes 2 copies.
  L.count = static_cast<int>(count);
  // The unsigned arithmetic wraps by design of the type, which spreads neighbouring seeds far
  // apart and keeps the result the same on each run.
  L.seed = static_cast<uint32_t>(seed) * 2654435761u + 12345u;
  if (j.contains("filter")) {
    const Json& f = j["filter"];
    if (!f.is_object()) return rd.fail("\"filter\" must be an object");
    if (!rd.keys(f, {"type", "freq", "to", "q"})) return false;
    if (!rd.text(f, "type")) return false;
    const std::string t = f.value("type", std::string("lowpass"));
    if (t == "lowpass")
      L.filter.type = FilterType::Low;
    else if (t == "highpass")
      L.filter.type = FilterType::High;
    else if (t == "bandpass")
      L.filter.type = FilterType::Band;
    else
      return rd.fail("unknown filter \"" + t + "\" (lowpass, highpass, bandpass)");
    if (!rd.number(f, "freq", L.filter.from, 10, nyquist)) return false;
    L.filter.to = L.filter.from;
    if (!rd.number(f, "to", L.filter.to, 10, nyquist) || !rd.number(f, "q", L.filter.q, 0.1, 40))
      return false;
  }
  for (const char* mod : {"vibrato", "tremolo"}) {
    if (!j.contains(mod)) continue;
    const Json& m = j[mod];
    if (!m.is_object()) return rd.fail(std::string("\"") + mod + "\" must be an object");
    if (!rd.keys(m, {"rate", "depth"})) return false;
    // The first letter picks the target fields. The depth limit differs as well: 24 semitones for
    // vibrato, 1 for tremolo.
    double& r = mod[0] == 'v' ? L.vib_rate : L.trem_rate;
    double& d = mod[0] == 'v' ? L.vib_depth : L.trem_depth;
    if (!rd.number(m, "rate", r, 0, 1000) || !rd.number(m, "depth", d, 0, mod[0] == 'v' ? 24 : 1))
      return false;
  }
  if (j.contains("partials")) {
    const Json& p = j["partials"];
    if (!p.is_array() || p.empty()) return rd.fail("\"partials\" must be a list of [ratio, gain]");
    // The list replaces the default single partial [1, 1] instead of adding to it.
    L.partials.clear();
    for (const Json& e : p) {
      if (!e.is_array() || e.size() != 2 || !e[0].is_number() || !e[1].is_number() ||
          !(e[0].get<double>() > 0) || !(e[0].get<double>() <= 64) ||
          !(e[1].get<double>() >= 0) || !(e[1].get<double>() <= 10))
        return rd.fail(
            "\"partials\" must be a list of [ratio, gain] with ratios in 0..64 and gains in 0..10");
      L.partials.emplace_back(e[0].get<double>(), e[1].get<double>());
    }
  }
  if (j.contains("fm")) {
    const Json& m = j["fm"];
    if (!m.is_object()) return rd.fail("\"fm\" must be an object");
    if (!rd.keys(m, {"ratio", "index", "to"})) return false;
    if (!rd.number(m, "ratio", L.fm_ratio, 0, 64) || !rd.number(m, "index", L.fm_index, 0, 100))
      return false;
    // Without "to" the index stays constant over the event.
    L.fm_to = L.fm_index;
    if (!rd.number(m, "to", L.fm_to, 0, 100)) return false;
  }

  if (j.contains("notes")) {
    const Json& n = j["notes"];
    if (!n.is_array() || n.empty()) return rd.fail("\"notes\" must be a list of [note, beats]");
    // Tempo is 0 when the recipe gives none, as a given one is at least 1.
    if (!(tempo > 0)) return rd.fail("\"notes\" need the recipe's \"tempo\"");
    const double beat = 60.0 / tempo;
    if (j.contains("repeat") && !j["repeat"].is_boolean())
      return rd.fail("\"repeat\" must be true or false");
    const bool repeat = j.value("repeat", false);
    // Counts beats from the start of the phrase; it becomes seconds only when multiplied by beat.
    double phrase = 0;
    std::vector<Event> one;
    for (const Json& e : n) {
      // A note of next to no beats would repeat for ever in a clip of any length.
      if (!e.is_array() || e.size() < 2 || e.size() > 3 || !e[0].is_string() || !e[1].is_number() ||
          !(e[1].get<double>() >= kMinBeats) || !(e[1].get<double>() <= kMaxBeats) ||
          (e.size() == 3 && !(e[2].is_number() && e[2].get<double>() >= 0 && e[2].get<double>() <= 10)))
        return rd.fail("each note is [\"C4\" or \"C4 E4\" or \"-\", beats(, gain)], beats 1/64 to 1024, gain 0 to 10");
      const double beats = e[1].get<double>();
      const double g = e.size() == 3 ? e[2].get<double>() : 1.0;
      std::istringstream names(e[0].get<std::string>());
      std::string name;
      // Names in one string share a start and a length, which makes a chord. A "-" adds no event,
      // yet its beats still move the phrase on.
      while (names >> name) {
        if (name == "-") continue;
        double f = note_freq(name);
        if (!(f > 0) || f >= nyquist)
          return rd.fail("\"" + name + "\" is not a note (C4, F#3, Bb5)");
        one.push_back({phrase * beat, beats * beat, f, f, g});
      }
      phrase += beats;
    }
    const double span = phrase * beat;
    // Each round's start is computed from r, not summed up, so rounding does not build up over
    // many repeats. The span is above 0 because each note has at least kMinBeats, so the loop
    // reaches the clip's end.
    for (int r = 0;; ++r) {
      const double at = L.start + r * span;
      // The small margin keeps a start that rounding puts just short of the end from adding a
      // stray event.
      if (at >= clip - 1e-9) break;
      // The release is added after the note's beats, so it rings into the next note. At tempo 120
      // a one-beat note with release 0.02 lasts 0.52 s. The layer's length, freq and to have no
      // part in notes.
      for (const Event& e : one)
        if (at + e.start < clip - 1e-9)
          L.events.push_back({at + e.start, e.length + L.release, e.freq, e.freq, e.gain * L.gain});
      if (!repeat) break;
    }
    return true;
  }
  if (j.contains("repeat")) return rd.fail("\"repeat\" goes with \"notes\"");
  // With every 0.5, step 12, fade 0.5 and count 3, the copies start 0, 0.5 and 1 s after the
  // first, at 1, 2 and 4 times the pitch and 1, 0.5 and 0.25 times the gain.
  for (int k = 0; k < L.count; ++k) {
    const double at = L.start + k * L.every;
    if (at >= clip - 1e-9) break;
    const double p = std::pow(2.0, k * L.step / 12.0);
    // The steps can push a valid pitch past half the frame rate, so both ends are capped just
    // under it: 23520 Hz at 48000.
    L.events.push_back({at, L.length, std::min(L.freq * p, nyquist * 0.98),
                        std::min(L.to * p, nyquist * 0.98), L.gain * std::pow(L.fade, k)});
  }
  // Only a single event that fills the clip counts. Note layers return earlier and keep spans
  // false, so in a loop they wrap instead of being cross-faded.
  L.spans = L.count == 1 && L.start == 0 && L.length >= clip - 1e-9;
  return true;
}

// ---------------------------------------------------------------- making the sound

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Replaces the coefficients but not the stored samples, so a sweep can retune the filter while
  // it runs without a break in the signal. q must be above 0; read_layer allows 0.1 and up.
  void set(FilterType t, double fc, double q, int rate) {
    // Keeps the cutoff clear of half the frame rate, where the sine falls to 0 and the filter
    // degenerates.
    fc = std::clamp(fc, 10.0, rate * 0.45);
    const double w = kTau * fc / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    double n0, n1, n2;
    switch (t) {
      case FilterType::High:
        n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
        break;
      case FilterType::Band:
        n0 = alpha, n1 = 0, n2 = -alpha;
        break;
      default:
        n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
        break;
    }
    // Dividing by a0 here lets run leave it out of each frame's sum.
    b0 = n0 / a0, b1 = n1 / a0, b2 = n2 / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  }
  double run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older samples must be shifted before the newer ones are overwritten.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Band-limited corners for square and saw (polyBLEP), so high notes do not fizz.
double blep(double t, double dt) {
  // Here t is the phase in 0..1 and dt its advance per frame. The correction rises from 0 to 1 in
  // the last frame's width before the wrap and from -1 back to 0 in the first after it. With dt
  // 0.01 and t 0.005 it is -0.25; elsewhere it is 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

double envelope(const Layer& L, double t, double dur, bool shaped) {
  // Cross-faded layers take a flat level, as an attack or release would leave a dip at the loop's
  // seam.
  if (!shaped) return 1;
  double a = std::max(L.attack, kMinEdge), r = std::max(L.release, kMinEdge);
  // In an event too short for both edges they shrink in proportion. Attack 0.005 and release 0.02
  // in 0.0125 s become 0.0025 and 0.01.
  if (a + r > dur) {
    const double k = dur / (a + r);
    a *= k, r *= k;
  }
  double e;
  if (t < a) {
    e = 0.5 - 0.5 * std::cos(kPi * t / a);
  } else if (L.decay > 0) {
    // Falls from 1 towards sustain and has covered about 98% of the way after decay seconds.
    // Without a decay the level stays at 1 and sustain is not used.
    e = L.sustain + (1 - L.sustain) * std::exp(-4.0 * (t - a) / L.decay);
  } else {
    e = 1;
  }
  const double rs = dur - r;
  // Multiplies whatever level the event has reached, so a release that starts during the attack or
  // decay does not jump.
  if (t > rs) e *= 0.5 + 0.5 * std::cos(kPi * std::min(1.0, (t - rs) / r));
  return e;
}

// One event into `buf` (stereo, `frames` long), from frame `at`; with `wrap` the frames
// past the end come round to the start.
void render(const Layer& L, const Event& ev, bool shaped, int rate, std::vector<float>& buf,
            long frames, long at, long n, bool wrap, uint32_t seed) {
  Biquad bq;
  const bool filtered = L.filter.type != FilterType::None;
  // Equal-power panning, scaled so that the centre leaves both sides at 1. Fully left gives about
  // 1.414 on the left and 0 on the right.
  const double lp = std::cos((L.pan + 1) * kPi / 4) * kSqrt2;
  const double rp = std::sin((L.pan + 1) * kPi / 4) * kSqrt2;
  const double ratio = ev.to / ev.freq;
  const double fratio = L.filter.to / L.filter.from;
  // Brings a full-scale input back to full scale after tanh. With drive 2, an input of 1 stays 1
  // and 0.5 becomes about 0.79.
  const double drive_norm = L.drive > 0 ? 1.0 / std::tanh(L.drive) : 1;
  double phase = 0, mphase = 0;
  // The xorshift generator below would stay at 0 for ever if it started there.
  uint32_t rng = seed ? seed : 1;
  const double dur = static_cast<double>(n) / rate;
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double u = dur > 0 ? t / dur : 0;
    // Sweeps by equal ratios, which the ear hears as an even glide: 440 to 880 Hz passes 622 at
    // half time, not 660.
    double f = ev.freq * (ratio == 1 ? 1 : std::pow(ratio, u));
    // The depth is in semitones either way; 1 swings the pitch by up to about 6%.
    if (L.vib_depth > 0) f *= std::pow(2.0, L.vib_depth / 12 * std::sin(kTau * L.vib_rate * t));
    const double dt = f / rate;
    double x;
    switch (L.wave) {
      case Wave::Noise:
        rng ^= rng << 13, rng ^= rng >> 17, rng ^= rng << 5;
        // Maps the 32-bit state to -1..1. The layer's pitch has no effect on noise.
        x = static_cast<double>(rng) / 2147483648.0 - 1.0;
        break;
      case Wave::Triangle:
        x = 1 - 4 * std::fabs(phase - 0.5);
        break;
      case Wave::Square:
        // A square has two jumps per cycle, at phase 0 and 0.5, so the correction is applied
        // twice, the second half a cycle on and with the opposite sign.
        x = (phase < 0.5 ? 1 : -1) + blep(phase, dt) - blep(std::fmod(phase + 0.5, 1.0), dt);
        break;
      case Wave::Saw:
        x = 2 * phase - 1 - blep(phase, dt);
        break;
      default: {
        double mod = 0;
        if (L.fm_ratio > 0) {
          const double idx = L.fm_index + (L.fm_to - L.fm_index) * u;
          // The modulator shifts the phase of the carrier and keeps its own phase, which advances
          // at ratio times the current pitch and so follows sweeps and vibrato.
          mod = idx * std::sin(kTau * mphase);
          mphase += f * L.fm_ratio / rate;
          mphase -= std::floor(mphase);
        }
        x = 0;
        // Partials at or above half the frame rate would fold back as false tones. The test runs
        // each frame because a sweep can carry one across the limit.
        for (auto& [pr, pg] : L.partials)
          if (f * pr < rate * 0.5) x += pg * std::sin(kTau * phase * pr + mod);
        break;
      }
    }
    phase += dt;
    phase -= std::floor(phase);
    if (filtered) {
      // Retuning costs trigonometry, so it is done every 32 frames. Frame 0 is included, which
      // sets the filter before its first sample.
      if (i % 32 == 0)
        bq.set(L.filter.type, L.filter.from * (fratio == 1 ? 1 : std::pow(fratio, u)), L.filter.q,
               rate);
      x = bq.run(x);
    }
    // Saturation comes before tremolo and envelope, so a note keeps its tone as it fades instead
    // of getting cleaner.
    if (L.drive > 0) x = std::tanh(L.drive * x) * drive_norm;
    // The factor moves between 1 and 1 - depth, so tremolo only lowers the level.
    if (L.trem_depth > 0) x *= 1 - L.trem_depth * (0.5 - 0.5 * std::cos(kTau * L.trem_rate * t));
    x *= envelope(L, t, dur, shaped) * ev.gain;
    long j = at + i;
    if (j >= frames) {
      if (!wrap) break;
      // The remainder, not one subtraction, lets an event longer than the whole loop come round
      // several times.
      j %= frames;
    }
    // Adds instead of assigning, since other events share these frames.
    buf[2 * j] += static_cast<float>(x * lp);
    buf[2 * j + 1] += static_cast<float>(x * rp);
  }
}

}  // namespace

bool synthesize(const Json& recipe, double length, int rate, std::vector<float>& out,
                std::string& err) {
  out.clear();
  Reader rd;
  if (!(length > 0) || !std::isfinite(length) || length > 600)
    return err = "the clip's length must be above 0 and at most 600 seconds", false;
  if (rate < 8000 || rate > 192000) return err = "the sample rate must be 8000..192000", false;
  if (!recipe.is_object()) return err = "a recipe is an object", false;
  // Top-level checks run while rd.where is still empty, so their messages carry no layer number.
  if (!rd.keys(recipe, {"peak", "loop", "tempo", "layers"})) return err = rd.err, false;
  double peak = 0.5, tempo = 0;
  if (!rd.number(recipe, "peak", peak, 0.01, 1) || !rd.number(recipe, "tempo", tempo, 1, 600))
    return err = rd.err, false;
  // The type is checked first because value() throws on a key that is not a boolean.
  if (recipe.contains("loop") && !recipe["loop"].is_boolean())
    return err = "\"loop\" must be true or false", false;
  const bool loop = recipe.value("loop", false);
  if (!recipe.contains("layers") || !recipe["layers"].is_array() || recipe["layers"].empty())
    return err = "\"layers\" must be a list with at least one layer", false;

  const long frames = std::max(1L, static_cast<long>(std::lround(length * rate)));
  // Cross-fade for layers that span a looped clip: long enough to hide the seam of a
  // noise bed, short enough not to smear it.
  const long xfade = std::min(frames / 4, static_cast<long>(0.12 * rate));
  // Mixed straight into the result: the music alone is millions of frames.
  std::vector<float>& buf = out;
  // Must start as silence, because layers are only ever added.
  buf.assign(2 * static_cast<size_t>(frames), 0.f);
  int index = 0;
  for (const Json& lj : recipe["layers"]) {
    Layer L;
    rd.where = "layer " + std::to_string(++index) + ": ";
    if (!read_layer(rd, lj, length, tempo, rate, L)) {
      // The buffer may already hold earlier layers, and a failure must not hand out a partial mix.
      out.clear();
      return err = rd.err, false;
    }
    uint32_t seed = L.seed;
    for (const Event& ev : L.events) {
      // Each event gets its own noise, so repeated hits differ, while the same recipe still gives
      // the same sequence.
      seed = seed * 1664525u + 1013904223u;
      const long at = static_cast<long>(std::lround(ev.start * rate));
      if (loop && L.spans && xfade > 0) {
        // Made a little longer than the clip; the overhang is faded into the start.
        std::vector<float> tmp(2 * static_cast<size_t>(frames + xfade), 0.f);
        // Rendered unshaped and unwrapped into its own buffer, because the fade must act on this
        // layer alone and not on what is already mixed.
        render(L, ev, false, rate, tmp, frames + xfade, 0, frames + xfade, false, seed);
        for (long i = 0; i < frames; ++i) {
          // At i = 0 the output is purely frame `frames` of the longer render, which directly
          // follows the clip's last frame, so the loop point is continuous. By i = xfade the start
          // has taken over. A 2 s clip at 48000 fades over 5760 frames.
          float w = i < xfade ? static_cast<float>(i) / xfade : 1.f;
          for (int c = 0; c < 2; ++c) {
            float v = tmp[2 * i + c] * w;
            if (i < xfade) v += tmp[2 * (frames + i) + c] * (1 - w);
            buf[2 * i + c] += v;
          }
        }
      } else {
        // At least one frame, so the duration render divides by is above 0.
        const long n = std::max(1L, static_cast<long>(std::lround(ev.length * rate)));
        render(L, ev, true, rate, buf, frames, at, n, loop, seed);
      }
    }
  }
  float top = 0;
  for (float v : buf) top = std::max(top, std::fabs(v));
  // Stops before the division below, which near-silence or an infinite sample would spoil.
  if (!(top > 1e-6f) || !std::isfinite(top)) {
    out.clear();
    return err = "the recipe makes no sound", false;
  }
  // One gain for both channels keeps the panning. A loudest sample of 2 with peak 0.5 gives 0.25.
  const float k = static_cast<float>(peak) / top;
  for (float& v : out) v *= k;
  if (!loop) {
    // Whatever a recipe does, a one-shot starts and ends at rest.
    const long edge = std::min(frames / 2, static_cast<long>(0.004 * rate));
    // Ramps both ends at once, 192 frames each at 48000, with the outermost frames exactly 0. The
    // cap at half the clip keeps the ramps from overlapping.
    for (long i = 0; i < edge; ++i) {
      const float w = static_cast<float>(i) / edge;
      for (int c = 0; c < 2; ++c) {
        out[2 * i + c] *= w;
        out[2 * (frames - 1 - i) + c] *= w;
      }
    }
  }
  return true;
}

}  // namespace app::sdl
