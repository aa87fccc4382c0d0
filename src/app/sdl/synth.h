// The game's sounds are made at start-up from small recipes (assets/audio/recipes.json)
// rather than shipped as recordings: a few oscillators, noise, envelopes, pitch sweeps and
// simple filters, which is all the meadow needs and keeps the game free of sound files.
//
// A recipe:
//   {"peak": 0.5, "loop": false, "tempo": 90, "layers": [LAYER, ...]}
//     peak   the loudest sample after mixing, 0..1 (each clip is scaled to it)
//     loop   the clip is played looped: it is made seamless (events that ring past the
//            end come round to the start; layers that span the clip are cross-faded)
//     tempo  beats per minute for layers with notes
// A LAYER is one sound, or a series of them:
//   wave     "sine", "triangle", "square", "saw" or "noise"
//   freq, to pitch in Hz at the start and the end (a sweep; `to` defaults to `freq`)
//   notes    instead of freq: [["C4", beats], ["E4 G4", beats, gain], ["-", beats], ...],
//            with "repeat": true to play the phrase again until the clip ends
//   start, length   seconds (length defaults to the rest of the clip)
//   attack, decay, sustain, release   the envelope (seconds, sustain a level 0..1);
//            attack and release are at least 3 ms so nothing clicks
//   gain, pan (-1 left .. 1 right)
//   filter   {"type": "lowpass"|"highpass"|"bandpass", "freq": Hz, "to": Hz, "q": 0.7}
//   vibrato  {"rate": Hz, "depth": semitones};  tremolo {"rate": Hz, "depth": 0..1}
//   partials [[ratio, gain], ...] for a sine (bells, chimes)
//   fm       {"ratio": r, "index": i, "to": i2} frequency modulation of a sine (growls)
//   drive    soft saturation, 0 for none
//   every, count, step, fade   repeats: `count` copies `every` seconds apart, each
//            `step` semitones higher and `fade` times as loud as the one before
//   seed     the noise's seed (the same recipe always makes the same sound)
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/field.h"

namespace app::sdl {

class Recipes {
 public:
  // Reads and checks the file's shape ({"recipes": {NAME: RECIPE}}); each recipe is fully
  // checked when it is made. On failure keeps nothing.
  bool load_file(const std::filesystem::path& file, std::string& err);
  bool load_json(const eng::Json& doc, const std::string& label, std::string& err);
  const eng::Json* find(const std::string& name) const;
  const std::map<std::string, eng::Json>& all() const { return recipes_; }

 private:
  std::map<std::string, eng::Json> recipes_;
};

// Makes one clip: `length` seconds at `rate` frames per second, interleaved stereo in
// -1..1. False, with err naming the field, on a recipe that does not make sense.
bool synthesize(const eng::Json& recipe, double length, int rate, std::vector<float>& out,
                std::string& err);

}  // namespace app::sdl
