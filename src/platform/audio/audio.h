// Sound: clips named in a catalogue, sound sources that play them, and the mixer
// interface a front end implements. Headless runs use HeadlessMixer, which plays
// nothing but keeps every voice for exactly its clip's length.
//
// A clip is named in scene data by a string (or null for none) that must be in
// assets/audio/clips.json:
//   {"clips": {"bite": {"length": 0.35, "recipe": {...}}, ...}}
// `length` is in seconds (above 0); `recipe` is free-form JSON that only the front end
// reads, to synthesise the sound.
//
// Playback runs on unscaled time: a pause (time scale 0) does not hold sounds, so the
// pause menu's own clicks are heard; a game that wants its sounds held pauses the
// sources itself (Pause / UnPause).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json_value.h"

namespace eng {

// ---- clips ----------------------------------------------------------------------

struct AudioClip {
  std::string name;   // empty: no clip
  double length = 0;  // seconds, from the catalogue
  bool empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

struct ClipInfo {
  std::string name;
  double length = 0;
  JsonValue recipe;  // an object, {} when the entry has none
};

// The clip catalogue of one content folder, read on first use.
class ClipCatalogue {
 public:
  // Reads and checks the file; on failure keeps nothing and returns false with err set
  // ("assets/audio/clips.json: reason").
  bool load_file(const std::filesystem::path& file, std::string& err);
  // Checks and takes a parsed catalogue document (tests, tools).
  bool load_json(const Json& doc, std::string& err, const std::string& file_label);
  const ClipInfo* find(const std::string& name) const;
  const std::map<std::string, ClipInfo>& clips() const { return clips_; }

 private:
  std::map<std::string, ClipInfo> clips_;
};

// Looks a clip up in the current engine's catalogue. False, with err naming the clip
// or the catalogue's fault, when it cannot be found.
bool find_clip(Engine& e, const std::string& name, AudioClip& out, std::string& err);

template <>
struct FieldTraits<AudioClip> : PlainFieldTraits<AudioClip> {
  static const char* name() { return "audioclip"; }
  static void to_json(const AudioClip& v, Json& out, DumpContext&) {
    json_set_string_or_null(v.empty() ? nullptr : v.name.c_str(), out);
  }
  static bool from_json(AudioClip& v, const Json& in, LoadContext&, std::string& err);
};

// ---- the mixer --------------------------------------------------------------------

using VoiceId = uint64_t;  // 0 is never a voice

struct VoiceStart {
  AudioClip clip;
  float volume = 1;  // 0..1, master volume already applied
  float pitch = 1;   // playback rate, above 0; the clip lasts length / pitch
  bool loop = false;
};

enum class VoiceState : uint8_t { Gone, Playing, Paused };

// What a sound front end implements. Voices are fire-and-forget handles: one that has
// finished or was stopped reports Gone, and every call on it does nothing.
class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual VoiceId start(const VoiceStart& v) = 0;
  virtual void stop(VoiceId id) = 0;
  virtual void pause(VoiceId id) = 0;
  virtual void resume(VoiceId id) = 0;
  virtual void set_volume(VoiceId id, float volume) = 0;
  virtual VoiceState state(VoiceId id) const = 0;
  // Called once per frame with the frame's unscaled time, before the first call of the
  // frame that starts or asks about a voice. A front end that plays in real time may
  // ignore the time.
  virtual void advance(double seconds) = 0;
};

// Plays nothing; a voice lasts exactly length / pitch seconds of advanced time (a loop
// until stopped).
class HeadlessMixer final : public Mixer {
 public:
  struct Voice {
    VoiceStart params;
    double elapsed = 0;  // seconds into the clip (pitch applied)
    bool paused = false;
  };
  VoiceId start(const VoiceStart& v) override;
  void stop(VoiceId id) override;
  void pause(VoiceId id) override;
  void resume(VoiceId id) override;
  void set_volume(VoiceId id, float volume) override;
  VoiceState state(VoiceId id) const override;
  void advance(double seconds) override;

  // Inspection for tests and the dump.
  const Voice* voice(VoiceId id) const;
  size_t voice_count() const { return voices_.size(); }

 private:
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 1;
};

// ---- the per-engine audio service -------------------------------------------------

class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& e);
  ~AudioSystem() override;

  // The catalogue of the engine's content folder, read on first use. Null, with err
  // set, when the file is missing or broken.
  const ClipCatalogue* catalogue(std::string& err);

  // The mixer, brought up to this frame's time first: playback advances lazily, at the
  // first use in a frame or in on_late, so a voice started in frame k has played exactly
  // time(n) - time(k) when frame n asks, whichever step the asking code runs in.
  Mixer& mixer();
  // Null unless the mixer is the headless one (tests, headless runs).
  HeadlessMixer* headless_mixer();
  // Installs a front end's mixer. Call at start-up: voices of the old mixer are dropped.
  void set_mixer(std::unique_ptr<Mixer> m);

  // Multiplies every source's volume (the listener's volume), 0..1.
  float master_volume() const { return master_; }
  void set_master_volume(float v);

  // Advances a frame nothing asked about, and keeps sources in sync.
  void on_late(Engine& e) override;

  // Used by AudioSource: a source with live voices is kept in sync (volume, finished
  // voices) every frame.
  void track(AudioSource* s);

 private:
  Engine& engine_;
  std::unique_ptr<Mixer> mixer_;
  bool catalogue_loaded_ = false;
  std::string catalogue_err_;
  ClipCatalogue catalogue_;
  float master_ = 1;
  int64_t advanced_frame_;  // the frame whose time the mixer has been advanced to
  std::vector<Ref<AudioSource>> live_;
};

// ---- sound sources ----------------------------------------------------------------

// A sound source on a scene object. Only an active and enabled source makes sound;
// disabling it or deactivating its object stops everything it plays.
class AudioSource : public Component {
  ENG_COMPONENT(AudioSource)
 public:
  AudioClip clip;
  float volume = 1;  // 0..1; also scales the one-shots
  bool loop = false;
  bool playOnAwake = false;  // play `clip` each time the source becomes enabled
  float pitch = 1;           // playback rate, above 0; read when a voice starts

  template <class V>
  void fields(V& v) {
    v("clip", clip);
    v("volume", volume);
    v("loop", loop);
    v("playOnAwake", playOnAwake);
    v("pitch", pitch);
  }

  // Plays `clip` from its start, also when it is already playing (the old voice stops).
  // An empty clip just stops the main voice.
  void Play();
  // Plays a clip once, layered over what the source plays; `isPlaying` and the main
  // voice are not affected. `volumeScale` multiplies the source's volume.
  void PlayOneShot(const AudioClip& c, float volumeScale = 1);
  // Stops the main voice and every one-shot.
  void Stop();
  // Hold and resume everything the source plays. Play and PlayOneShot start new voices
  // playing; voices held by Pause stay held until UnPause.
  void Pause();
  void UnPause();
  // The main voice (from Play) is sounding: started, not finished, stopped or paused.
  bool isPlaying() const;

  void on_enable() override;
  void on_disable() override;
  void validate(std::vector<std::string>& problems) const override;

 private:
  friend class AudioSystem;
  struct Shot {
    VoiceId id;
    float scale;
  };
  Mixer* live_mixer() const;
  AudioSystem* system_if_any() const;
  float effective(float scale) const;
  // Drops finished voices and pushes volume changes; false once nothing is left.
  bool sync(Mixer& m, float master);
  void stop_all(Mixer& m);

  VoiceId main_ = 0;
  std::vector<Shot> shots_;
  float pushed_volume_ = -1;  // source volume x master last handed to the mixer
  bool tracked_ = false;
};

}  // namespace eng
