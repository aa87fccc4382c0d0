/*
 * Loads and checks the clip catalogue, resolves clip names in scene data against it, and plays
 * clips as numbered voices in a mixer. A source starts voices through the system and keeps just
 * their ids; the mixer owns the voices and their progress. Fetching the mixer from the system
 * first advances it to the current frame, so the caller sees up-to-date states. A source that has
 * started a voice joins the system's live list, and the late step syncs the listed sources, then
 * drops those with no voices left.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/storage/files.h"

#include "platform/storage/files.h"

namespace eng {

namespace {

const char* const kCatalogueFile = "assets/audio/clips.json";

// Frame times are floats summed in doubles; a clip that should end on a frame must not
// last one frame longer by a rounding error.
constexpr double kEndSlack = 1e-6;

// As long as a clip can be made.
constexpr double kMaxClipSeconds = 600;

}  // namespace

// ---------------------------------------------------------------- the catalogue

bool ClipCatalogue::load_file(const std::filesystem::path& file, std::string& err) {
  clips_.clear();
  std::string text, why;
  if (storage::read_file(file, text, why, storage::kMaxContentBytes) != storage::ReadResult::ok) {
    err = std::string(kCatalogueFile) + ": cannot be read" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  // With exceptions turned off, a syntax error comes back as a discarded value, tested on the next
  // line.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return err = std::string(kCatalogueFile) + ": not valid JSON", false;
  return load_json(doc, err, kCatalogueFile);
}

bool ClipCatalogue::load_json(const Json& doc, std::string& err, const std::string& file_label) {
  clips_.clear();
  auto fail = [&](const std::string& why) {
    err = file_label + ": " + why;
    clips_.clear();
    return false;
  };
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
    return fail("the catalogue is an object with a \"clips\" object");
  for (auto& [k, v] : doc.items())
    if (k != "clips" && k != "comment") return fail("unknown key \"" + k + "\"");
  // Entries are gathered aside and moved in at the end, so a bad entry halfway through leaves an
  // empty catalogue, not a partial one.
  std::map<std::string, ClipInfo> out;
  for (auto& [name, e] : doc["clips"].items()) {
    std::string where = "clip \"" + name + "\": ";
    if (name.empty()) return fail("a clip needs a name");
    if (!e.is_object()) return fail(where + "expected an object with a \"length\"");
    // A misspelt key such as "lenght" fails the load instead of being ignored; "comment" is the
    // key left for free notes.
    for (auto& [k, v] : e.items())
      if (k != "length" && k != "recipe" && k != "comment")
        return fail(where + "unknown key \"" + k + "\"");
    if (!e.contains("length") || !e["length"].is_number())
      return fail(where + "\"length\" must be a number of seconds");
    double len = e["length"].get<double>();
    // Written as negated comparisons so that NaN fails too: 0 is refused, 600 is accepted.
    if (!(len > 0) || !(len <= kMaxClipSeconds))
      return fail(where + "\"length\" must be above 0 and at most 600 seconds");
    Json recipe = Json::object();
    if (e.contains("recipe")) {
      if (!e["recipe"].is_object()) return fail(where + "\"recipe\" must be an object");
      recipe = e["recipe"];
    }
    out[name] = ClipInfo{name, len, std::move(recipe)};
  }
  clips_ = std::move(out);
  return true;
}

const ClipInfo* ClipCatalogue::find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

bool find_clip(Engine& e, const std::string& name, AudioClip& out, std::string& err) {
  const ClipCatalogue* cat = e.system<AudioSystem>().catalogue(err);
  if (!cat) return false;
  const ClipInfo* info = cat->find(name);
  if (!info) {
    err = "unknown sound clip \"" + name + "\" (not in " + kCatalogueFile + ")";
    return false;
  }
  // Copies the name and length; the recipe stays behind in the catalogue.
  out = AudioClip{info->name, info->length};
  return true;
}

bool FieldTraits<AudioClip>::from_json(AudioClip& v, const Json& in, LoadContext&,
                                       std::string& err) {
  // Null and "" both reset the field to no clip, and are handled before the engine check, so they
  // load even without a current engine.
  if (in.is_null() || (in.is_string() && in.get<std::string>().empty())) {
    v = AudioClip{};
    return true;
  }
  if (!in.is_string()) return err = "expected a sound clip name or null", false;
  if (!Engine::has_current()) return err = "no engine to look sound clips up in", false;
  // Looked up into a local first, so a failed lookup leaves the field's old value in place.
  AudioClip c;
  if (!find_clip(Engine::current(), in.get<std::string>(), c, err)) return false;
  v = std::move(c);
  return true;
}

// ---------------------------------------------------------------- headless mixer

VoiceId HeadlessMixer::start(const VoiceStart& v) {
  // 0 tells the caller that no voice was made; the negated tests also refuse a NaN length or
  // pitch.
  if (v.clip.empty() || !(v.clip.length > 0) || !(v.pitch > 0)) return 0;
  // Ids count upwards and are not handed out again, so a stale id reports Gone instead of reaching
  // a newer voice.
  VoiceId id = next_++;
  voices_[id] = Voice{v, 0, false};
  return id;
}

void HeadlessMixer::stop(VoiceId id) { voices_.erase(id); }

void HeadlessMixer::pause(VoiceId id) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = true;
}

void HeadlessMixer::resume(VoiceId id) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.paused = false;
}

void HeadlessMixer::set_volume(VoiceId id, float volume) {
  if (auto it = voices_.find(id); it != voices_.end()) it->second.params.volume = volume;
}

VoiceState HeadlessMixer::state(VoiceId id) const {
  auto it = voices_.find(id);
  if (it == voices_.end()) return VoiceState::Gone;
  return it->second.paused ? VoiceState::Paused : VoiceState::Playing;
}

void HeadlessMixer::advance(double seconds) {
  if (!(seconds > 0)) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!v.paused) {
      const double len = v.params.clip.length;
      // Elapsed time is in clip seconds: at pitch 2, steps of 0.25 s add 0.5 each, so a 1 s clip
      // ends after two steps.
      v.elapsed += seconds * v.params.pitch;
      if (v.elapsed >= len - kEndSlack) {
        if (!v.params.loop) {
          // Erasing returns the next voice, so the increment at the loop's end must be skipped.
          it = voices_.erase(it);
          continue;
        }
        // Keeps the overshoot so a loop does not drift: a 1 s clip at 1.3 goes on from 0.3. Adding
        // the slack lets a voice stopped just short of the end wrap to about 0 instead of staying
        // there.
        v.elapsed = std::fmod(v.elapsed + kEndSlack, len);
      }
    }
    ++it;
  }
}

const HeadlessMixer::Voice* HeadlessMixer::voice(VoiceId id) const {
  auto it = voices_.find(id);
  return it == voices_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- the audio system

// Made in the middle of a frame, it counts that frame as reached: nothing has played yet.
AudioSystem::AudioSystem(Engine& e)
    : engine_(e), mixer_(std::make_unique<HeadlessMixer>()), advanced_frame_(e.frame()) {}

AudioSystem::~AudioSystem() = default;

const ClipCatalogue* AudioSystem::catalogue(std::string& err) {
  if (!catalogue_loaded_) {
    // Set before loading, so a broken file is read once and its stored error is returned on later
    // calls.
    catalogue_loaded_ = true;
    catalogue_.load_file(engine_.content_dir() / kCatalogueFile, catalogue_err_);
  }
  if (!catalogue_err_.empty()) {
    err = catalogue_err_;
    return nullptr;
  }
  return &catalogue_;
}

Mixer& AudioSystem::mixer() {
  // The frame number guards against advancing twice in one frame. A voice started after this step
  // first gains time in the next frame, not from the delta that led up to its start.
  if (advanced_frame_ != engine_.frame()) {
    advanced_frame_ = engine_.frame();
    mixer_->advance(engine_.unscaled_delta_time());
  }
  return *mixer_;
}

HeadlessMixer* AudioSystem::headless_mixer() { return dynamic_cast<HeadlessMixer*>(&mixer()); }

void AudioSystem::set_mixer(std::unique_ptr<Mixer> m) {
  if (!m) m = std::make_unique<HeadlessMixer>();
  // The sources must forget their ids before the swap: a new mixer may number its voices from 1
  // again, and an old id would then control someone else's voice.
  for (auto& r : live_) {
    if (AudioSource* s = r.get()) {
      s->main_ = 0;
      s->shots_.clear();
      s->tracked_ = false;
    }
  }
  live_.clear();
  mixer_ = std::move(m);
}

void AudioSystem::set_master_volume(float v) {
  master_ = std::clamp(v, 0.f, 1.f);
  Mixer& m = mixer();
  for (auto& r : live_)
    if (AudioSource* s = r.get()) s->sync(m, master_);
}

void AudioSystem::track(AudioSource* s) {
  // The flag keeps a source from being listed twice when it starts several voices.
  if (s->tracked_) return;
  s->tracked_ = true;
  live_.emplace_back(s);
}

void AudioSystem::on_late(Engine&) {
  Mixer& m = mixer();
  // Compacts the list in place: w is where the next kept source goes, and references that no
  // longer yield a source are skipped.
  size_t w = 0;
  for (size_t i = 0; i < live_.size(); ++i) {
    AudioSource* s = live_[i].get();
    if (!s) continue;
    if (!s->sync(m, master_)) {
      // Clearing the flag lets the next started voice list the source again.
      s->tracked_ = false;
      continue;
    }
    if (w != i) live_[w] = std::move(live_[i]);
    ++w;
  }
  live_.resize(w);
}

// ---------------------------------------------------------------- sound sources

Mixer* AudioSource::live_mixer() const {
  if (!is_active_and_enabled()) return nullptr;
  return &engine().system<AudioSystem>().mixer();
}

// Must agree with the volumes sync pushes. Volume 0.5, scale 0.5 and master 0.5 give 0.125; a
// negative scale counts as 0.
float AudioSource::effective(float scale) const {
  float master = 1;
  if (auto* sys = engine().find_system<AudioSystem>()) master = sys->master_volume();
  return std::clamp(volume, 0.f, 1.f) * std::max(scale, 0.f) * master;
}

void AudioSource::Play() {
  Mixer* m = live_mixer();
  if (!m) return;
  auto& sys = engine().system<AudioSystem>();
  // Brings pushed_volume_ up to date before the new voice starts. Otherwise, with 1 pushed, a
  // voice started at 0.5 would stay there if the volume returned to 1 before the next sync, which
  // would see no change.
  sync(*m, sys.master_volume());
  if (main_) m->stop(main_);
  main_ = 0;
  if (clip.empty()) return;
  // The mixer refuses a pitch that is not above 0, so 0 becomes 0.01, and a 1 s clip then lasts
  // 100 s.
  main_ = m->start({clip, effective(1), std::max(pitch, 0.01f), loop});
  if (main_) sys.track(this);
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  Mixer* m = live_mixer();
  if (!m || c.empty()) return;
  auto& sys = engine().system<AudioSystem>();
  sync(*m, sys.master_volume());
  VoiceId id = m->start({c, effective(volumeScale), std::max(pitch, 0.01f), false});
  if (!id) return;
  // The raw scale is kept so that sync can recompute this voice's volume when the source or master
  // volume changes.
  shots_.push_back({id, volumeScale});
  sys.track(this);
}

void AudioSource::Stop() {
  // Without an audio system no voice can have been started, so there is nothing to stop. The
  // source stays listed until the next late step finds it empty.
  if (auto* sys = system_if_any()) stop_all(sys->mixer());
}

void AudioSource::Pause() {
  auto* sys = system_if_any();
  if (!sys) return;
  if (main_) sys->mixer().pause(main_);
  for (auto& s : shots_) sys->mixer().pause(s.id);
}

void AudioSource::UnPause() {
  auto* sys = system_if_any();
  if (!sys) return;
  if (main_) sys->mixer().resume(main_);
  for (auto& s : shots_) sys->mixer().resume(s.id);
}

bool AudioSource::isPlaying() const {
  if (!main_) return false;
  auto* sys = system_if_any();
  // Fetching the mixer advances it first, so a voice that ended this frame already counts as
  // finished, even before sync clears main_.
  return sys && sys->mixer().state(main_) == VoiceState::Playing;
}

void AudioSource::on_enable() {
  if (playOnAwake) Play();
}

void AudioSource::on_disable() { Stop(); }

void AudioSource::validate(std::vector<std::string>& problems) const {
  if (!(volume >= 0 && volume <= 1)) problems.push_back("volume must be between 0 and 1");
  if (!(pitch > 0)) problems.push_back("pitch must be above 0");
}

AudioSystem* AudioSource::system_if_any() const { return engine().find_system<AudioSystem>(); }

bool AudioSource::sync(Mixer& m, float master) {
  // Finished voices go first, so that the volume push and the result deal with living ones. Paused
  // voices are not Gone and keep the source listed.
  if (main_ && m.state(main_) == VoiceState::Gone) main_ = 0;
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                              [&](const Shot& s) { return m.state(s.id) == VoiceState::Gone; }),
               shots_.end());
  float v = std::clamp(volume, 0.f, 1.f) * master;
  // pushed_volume_ starts at -1, which no clamped product equals, so the first sync records a real
  // value.
  if (v != pushed_volume_) {
    pushed_volume_ = v;
    if (main_) m.set_volume(main_, v);
    for (auto& s : shots_) m.set_volume(s.id, v * std::max(s.scale, 0.f));
  }
  return main_ || !shots_.empty();
}

void AudioSource::stop_all(Mixer& m) {
  if (main_) m.stop(main_);
  main_ = 0;
  for (auto& s : shots_) m.stop(s.id);
  shots_.clear();
}

ENG_REGISTER_COMPONENT(AudioSource);

}  // namespace eng
