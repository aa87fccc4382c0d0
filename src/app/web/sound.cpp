/*
 * Keeps the game's voices and the page's sounds in step. A voice call goes first to the headless
 * mixer in voices_, which decides what is alive, and then to the page under the same id. Clips are
 * synthesized through make when a voice starts, when the page asks through want, or ahead of need
 * in advance. None can be made until audio_ready has set rate_.
 */
#include "app/web/sound.h"

#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <utility>

#include "app/web/bridge.h"

namespace app::web {

namespace {
double js_id(eng::VoiceId id) { return static_cast<double>(id); }
}  // namespace

WebMixer::WebMixer(const eng::ClipCatalogue& catalogue, Recipes recipes)
    : catalogue_(catalogue), recipes_(std::move(recipes)) {
  // The short clips first (the ones a bite or a step plays), the long loops last.
  int index = 0;
  for (auto& [name, info] : catalogue_.clips()) {
    clips_[name].index = index++;
    names_.push_back(name);
  }
  to_make_ = names_;
  // Longest first, because advance takes from the back: lengths 1, 30 and 5 become 30, 5, 1.
  std::stable_sort(to_make_.begin(), to_make_.end(), [&](const std::string& a, const std::string& b) {
    return catalogue_.find(a)->length > catalogue_.find(b)->length;
  });
}

bool WebMixer::make(const std::string& name) {
  auto it = clips_.find(name);
  if (it == clips_.end() || it->second.broken) return false;
  if (it->second.made) return true;
  // Too early is not broken: a later call can still make the clip.
  if (rate_ <= 0) return false;
  const eng::ClipInfo* info = catalogue_.find(name);
  const eng::Json* recipe = recipes_.find(name);
  std::vector<float> samples;
  std::string err;
  if (!info || !recipe || !sdl::synthesize(*recipe, info->length, rate_, samples, err)) {
    std::cerr << "snek: clip \"" << name << "\": "
              << (err.empty() ? "no recipe in assets/audio/recipes.json" : err)
              << "; it stays silent\n";
    // Never tried again, so the message is printed once per clip.
    it->second.broken = true;
    return false;
  }
  snek_js_clip(it->second.index, samples.data(), static_cast<int>(samples.size() / 2), rate_);
  it->second.made = true;
  return true;
}

eng::VoiceId WebMixer::start(const eng::VoiceStart& v) {
  eng::VoiceStart kept = v;
  // A 5-second clip asked for at pitch 2 lasts 5 seconds here, not 2.5.
  if (v.clip.length > kMaxPitchedSeconds) kept.pitch = 1;
  const eng::VoiceId id = voices_.start(kept);
  if (!id) return 0;
  // Before the first touch nothing is made; the page starts the looped voices still
  // alive once sound runs (bridge.h).
  make(v.clip.name);
  auto it = clips_.find(v.clip.name);
  // A broken clip's voice still has its id and lifetime in voices_.
  if (it != clips_.end() && !it->second.broken)
    snek_js_voice_start(js_id(id), it->second.index, v.volume, kept.pitch, v.loop ? 1 : 0);
  return id;
}

void WebMixer::stop(eng::VoiceId id) {
  if (voices_.state(id) == eng::VoiceState::Gone) return;
  voices_.stop(id);
  // The operation codes are 0 stop, 1 pause, 2 resume and 3 volume.
  snek_js_voice_op(js_id(id), 0, 0);
}

void WebMixer::pause(eng::VoiceId id) {
  if (voices_.state(id) != eng::VoiceState::Playing) return;
  voices_.pause(id);
  snek_js_voice_op(js_id(id), 1, 0);
}

void WebMixer::resume(eng::VoiceId id) {
  if (voices_.state(id) != eng::VoiceState::Paused) return;
  voices_.resume(id);
  snek_js_voice_op(js_id(id), 2, 0);
}

void WebMixer::set_volume(eng::VoiceId id, float volume) {
  if (voices_.state(id) == eng::VoiceState::Gone) return;
  voices_.set_volume(id, volume);
  snek_js_voice_op(js_id(id), 3, volume);
}

eng::VoiceState WebMixer::state(eng::VoiceId id) const { return voices_.state(id); }

void WebMixer::advance(double seconds) {
  voices_.advance(seconds);
  if (rate_ <= 0) return;
  const double until = emscripten_get_now() / 1000.0 + kMakeBudgetSeconds;
  // The clock is read between clips, so one long clip can overrun the budget.
  while (!to_make_.empty() && emscripten_get_now() / 1000.0 < until) {
    make(to_make_.back());
    to_make_.pop_back();
  }
}

void WebMixer::want(int index) {
  if (index >= 0 && index < static_cast<int>(names_.size())) make(names_[index]);
}

void WebMixer::audio_ready(int rate) {
  // The first positive rate stays, so all clips share it.
  if (rate_ > 0 || rate <= 0) return;
  rate_ = rate;
}

}  // namespace app::web
