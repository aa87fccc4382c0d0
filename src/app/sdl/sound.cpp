/*
 * Synthesizes the catalogue's clips at start-up and plays each sounding voice on its own SDL_mixer
 * channel. The device is opened first, because clips are made at the rate it reports. start()
 * picks a chunk and a free channel and hands out an id; later calls find the channel again through
 * where_ and chans_, which must agree on that id. A voice with no chunk runs in silent_ under an
 * id mapped in silent_ids_, so those calls look there first. advance() must run regularly, since
 * it forgets voices that ended by themselves.
 */
#include "app/sdl/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace app::sdl {

namespace {

std::vector<int16_t> to_s16(const std::vector<float>& f) {
  std::vector<int16_t> out(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(f[i], -1.f, 1.f) * 32767.f));
  return out;
}

}  // namespace

std::map<std::string, std::vector<int16_t>> synthesize_all(const eng::ClipCatalogue& catalogue,
                                                           const Recipes& recipes, int rate,
                                                           std::vector<std::string>& warnings) {
  std::vector<const eng::ClipInfo*> todo;
  for (auto& [name, info] : catalogue.clips()) todo.push_back(&info);
  // pcm and errs get their full size before a thread starts, and a worker writes only the slot of
  // the index it took from the atomic counter, so neither needs a lock.
  std::vector<std::vector<int16_t>> pcm(todo.size());
  std::vector<std::string> errs(todo.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<float> f;
    for (size_t i; (i = next++) < todo.size();) {
      const eng::Json* r = recipes.find(todo[i]->name);
      if (!r) {
        errs[i] = "has no recipe in assets/audio/recipes.json";
        continue;
      }
      std::string err;
      if (!synthesize(*r, todo[i]->length, rate, f, err))
        errs[i] = "assets/audio/recipes.json: " + err;
      else
        pcm[i] = to_s16(f);  // the float mix goes as soon as the clip is made
    }
  };
  // The music and the ambient beds are long; spreading the clips over a few cores keeps
  // the start-up short.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // hardware_concurrency() may return 0, which the clamp turns into 1. The calling thread works
  // too, so n = 4 starts three threads and n = 1 starts none.
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  // The slots are complete only after the joins. Collecting them here, on one thread, keeps the
  // warnings in catalogue order whichever worker finished first.
  std::map<std::string, std::vector<int16_t>> out;
  for (size_t i = 0; i < todo.size(); ++i) {
    if (!errs[i].empty())
      warnings.push_back("sound \"" + todo[i]->name + "\" " + errs[i] + "; it stays silent");
    else
      out[todo[i]->name] = std::move(pcm[i]);
  }
  return out;
}

namespace {

int mix_volume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 128)); }

}  // namespace

// Mix_QuickLoad_RAW keeps a pointer to the samples instead of copying them, so c.pcm must not be
// resized or freed while the chunk can play. Moving the Clip is fine, because a moved vector keeps
// its buffer.
void SdlMixer::make_chunk(Clip& c) {
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                              static_cast<Uint32>(c.pcm.size() * sizeof(int16_t)));
}

std::unique_ptr<SdlMixer> SdlMixer::open(const eng::ClipCatalogue& catalogue,
                                         const Recipes& recipes, std::vector<std::string>& warnings,
                                         std::string& err) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    err = std::string("no sound (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::unique_ptr<SdlMixer> m(new SdlMixer());
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    err = std::string("no sound (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  m->open_ = true;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  m->rate_ = freq > 0 ? freq : 44100;
  for (auto& [name, pcm] : synthesize_all(catalogue, recipes, m->rate_, warnings)) {
    Clip& c = m->clips_[name];
    c.pcm = std::move(pcm);
    make_chunk(c);
  }
  Mix_AllocateChannels(kFirstChannels);
  m->chans_.resize(kFirstChannels);
  return m;
}

SdlMixer::~SdlMixer() {
  if (!open_) return;
  // Playback stops before the chunks are freed, and the sample vectors outlive both because
  // members are destroyed after this body.
  Mix_HaltChannel(-1);
  for (auto& [k, c] : clips_) Mix_FreeChunk(c.chunk);
  for (auto& [k, c] : pitched_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const SdlMixer::Clip* SdlMixer::clip_for(const eng::VoiceStart& v) {
  auto it = clips_.find(v.clip.name);
  if (it == clips_.end() || !it->second.chunk) return nullptr;
  // Another playback rate is another chunk, resampled once and kept. Rates are taken in
  // quarter semitones (closer than an ear tells apart) so random pitches make a bounded
  // number of copies, and long clips (music, ambience) are not copied at all.
  const int quarters = std::clamp(static_cast<int>(std::lround(48 * std::log2(v.pitch))), -96, 96);
  // An octave is 48 steps, so a pitch of 1.5 gives 28, and the clamp stops at two octaves either
  // way. Samples are stereo, hence two per frame.
  const size_t in_frames = it->second.pcm.size() / 2;
  if (quarters == 0 || in_frames > static_cast<size_t>(kMaxPitchedSeconds * rate_))
    return &it->second;
  auto key = std::make_pair(v.clip.name, quarters);
  if (auto p = pitched_.find(key); p != pitched_.end()) return &p->second;
  const std::vector<int16_t>& src = it->second.pcm;
  // step is how many source frames one output frame advances: 48 quarters give 2, so 1000 frames
  // become 500 and sound an octave higher.
  const double step = std::exp2(quarters / 48.0);
  const size_t out_frames = std::max<size_t>(1, static_cast<size_t>(in_frames / step));
  Clip c;
  c.pcm.resize(out_frames * 2);
  for (size_t i = 0; i < out_frames; ++i) {
    const double pos = i * step;
    const size_t a = std::min(in_frames - 1, static_cast<size_t>(pos));
    const size_t b = std::min(in_frames - 1, a + 1);
    const double f = pos - static_cast<double>(a);
    for (int ch = 0; ch < 2; ++ch)
      c.pcm[2 * i + ch] =
          static_cast<int16_t>(std::lround(src[2 * a + ch] * (1 - f) + src[2 * b + ch] * f));
  }
  make_chunk(c);
  if (!c.chunk) return nullptr;
  // Map nodes stay put, so the returned pointer holds while more pitches are added.
  return &(pitched_[key] = std::move(c));
}

int SdlMixer::free_channel() {
  // A stopped voice gives up its id at once but may still be fading, so a channel counts as free
  // only when it has no id and has finished playing too.
  for (size_t i = 0; i < chans_.size(); ++i)
    if (chans_[i].id == 0 && !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
  if (static_cast<int>(chans_.size()) >= kMaxChannels) return -1;
  const int n = std::min(kMaxChannels, static_cast<int>(chans_.size()) * 2);
  const int first = static_cast<int>(chans_.size());
  Mix_AllocateChannels(n);
  chans_.resize(static_cast<size_t>(n));
  return first;
}

int SdlMixer::channel_of(eng::VoiceId id) const {
  auto it = where_.find(id);
  if (it == where_.end()) return -1;
  const int ch = it->second;
  if (ch < 0 || ch >= static_cast<int>(chans_.size()) || chans_[ch].id != id) return -1;
  return ch;
}

eng::VoiceId SdlMixer::start(const eng::VoiceStart& v) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives. An id of 0 means no
  // voice.
  if (v.clip.empty() || !(v.clip.length > 0) || !(v.pitch > 0)) return 0;
  const Clip* c = clip_for(v);
  if (!c) {
    eng::VoiceId sid = silent_.start(v);
    if (!sid) return 0;
    // silent_ numbers its voices itself, so callers get an id from the shared counter, which
    // cannot clash with a sounding voice's.
    eng::VoiceId id = next_++;
    silent_ids_[id] = sid;
    return id;
  }
  const int ch = free_channel();
  if (ch < 0) return 0;  // every channel busy: this voice is not heard
  Mix_Volume(ch, mix_volume(v.volume));
  if (Mix_PlayChannel(ch, c->chunk, v.loop ? -1 : 0) < 0) return 0;
  eng::VoiceId id = next_++;
  chans_[ch] = {id, false, false};
  where_[id] = ch;
  return id;
}

void SdlMixer::stop(eng::VoiceId id) {
  if (auto s = silent_ids_.find(id); s != silent_ids_.end()) {
    silent_.stop(s->second);
    silent_ids_.erase(s);
    return;
  }
  // The channel is looked up before the erase, since channel_of() goes through where_.
  const int ch = channel_of(id);
  where_.erase(id);
  if (ch < 0) return;
  // Cut a held voice at once (it is not sounding); fade a sounding one so it does not click.
  if (chans_[ch].paused || chans_[ch].held)
    Mix_HaltChannel(ch);
  else
    Mix_FadeOutChannel(ch, kStopFadeMs);
  chans_[ch] = {};
}

void SdlMixer::pause(eng::VoiceId id) {
  if (auto s = silent_ids_.find(id); s != silent_ids_.end()) return silent_.pause(s->second);
  const int ch = channel_of(id);
  if (ch < 0 || chans_[ch].paused) return;
  chans_[ch].paused = true;
  // A held channel is already paused in the mixer. Dropping the held mark hands it to the game, so
  // hold(false) will not restart it.
  if (!chans_[ch].held) Mix_Pause(ch);
  chans_[ch].held = false;
}

void SdlMixer::resume(eng::VoiceId id) {
  if (auto s = silent_ids_.find(id); s != silent_ids_.end()) return silent_.resume(s->second);
  const int ch = channel_of(id);
  if (ch < 0 || !chans_[ch].paused) return;
  chans_[ch].paused = false;
  if (holding_)
    chans_[ch].held = true;  // goes on with the others when the window is back
  else
    Mix_Resume(ch);
}

void SdlMixer::set_volume(eng::VoiceId id, float volume) {
  if (auto s = silent_ids_.find(id); s != silent_ids_.end())
    return silent_.set_volume(s->second, volume);
  const int ch = channel_of(id);
  if (ch >= 0) Mix_Volume(ch, mix_volume(volume));
}

eng::VoiceState SdlMixer::state(eng::VoiceId id) const {
  if (auto s = silent_ids_.find(id); s != silent_ids_.end()) return silent_.state(s->second);
  const int ch = channel_of(id);
  // Mix_Playing also counts paused channels, so a paused voice is not taken for a finished one. A
  // held voice reports Playing.
  if (ch < 0 || !Mix_Playing(ch)) return eng::VoiceState::Gone;
  return chans_[ch].paused ? eng::VoiceState::Paused : eng::VoiceState::Playing;
}

void SdlMixer::advance(double seconds) {
  silent_.advance(seconds);
  for (auto it = silent_ids_.begin(); it != silent_ids_.end();)
    it = silent_.state(it->second) == eng::VoiceState::Gone ? silent_ids_.erase(it) : std::next(it);
  // Voices that finished by themselves free their channel.
  for (auto it = where_.begin(); it != where_.end();) {
    const int ch = it->second;
    if (chans_[ch].id == it->first && !Mix_Playing(ch)) {
      chans_[ch] = {};
      it = where_.erase(it);
    } else if (chans_[ch].id != it->first) {
      it = where_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlMixer::hold(bool on) {
  if (on == holding_) return;
  holding_ = on;
  for (size_t i = 0; i < chans_.size(); ++i) {
    Chan& c = chans_[i];
    // Skips free channels, including ones still fading out after stop(), and those the game
    // paused.
    if (!c.id || c.paused) continue;
    const int ch = static_cast<int>(i);
    if (on && !c.held) {
      Mix_Pause(ch);
      c.held = true;
    } else if (!on && c.held) {
      Mix_Resume(ch);
      c.held = false;
    }
  }
}

}  // namespace app::sdl
