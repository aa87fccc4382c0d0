// Sound through SDL2_mixer: every clip of the catalogue is made from its recipe at
// start-up and kept as a Mix_Chunk; each voice plays on a mixer channel of its own, so
// one-shots layer over what a source plays.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/sdl/synth.h"
#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace app::sdl {

class SdlMixer final : public eng::Mixer {
 public:
  // Opens the default audio device (initialising SDL's audio for it) and makes every clip
  // of the catalogue. Null, with err, when there is no device: the game then stays with the
  // headless mixer and is silent. A clip without a usable recipe is named in `warnings`
  // and stays silent; its voices still last its length, like the headless mixer's.
  static std::unique_ptr<SdlMixer> open(const eng::ClipCatalogue& catalogue, const Recipes& recipes,
                                        std::vector<std::string>& warnings, std::string& err);
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  eng::VoiceId start(const eng::VoiceStart& v) override;
  void stop(eng::VoiceId id) override;
  void pause(eng::VoiceId id) override;
  void resume(eng::VoiceId id) override;
  void set_volume(eng::VoiceId id, float volume) override;
  eng::VoiceState state(eng::VoiceId id) const override;
  void advance(double seconds) override;

  // Holds every sounding voice while the window is out of focus, and lets only those go
  // on again; voices the game paused stay paused.
  void hold(bool on);

  int rate() const { return rate_; }
  size_t clip_count() const { return clips_.size(); }
  int channel_count() const { return static_cast<int>(chans_.size()); }

  static constexpr int kFirstChannels = 16;
  static constexpr int kMaxChannels = 64;
  // A stopped voice fades out over this many milliseconds instead of being cut.
  static constexpr int kStopFadeMs = 25;
  // Clips longer than this play at their own pitch whatever the source asks.
  static constexpr double kMaxPitchedSeconds = 4;

 private:
  SdlMixer() = default;
  struct Clip {
    std::vector<int16_t> pcm;  // interleaved stereo at the device rate
    Mix_Chunk* chunk = nullptr;
  };
  struct Chan {
    eng::VoiceId id = 0;
    bool paused = false;  // by the game
    bool held = false;    // by hold()
  };
  const Clip* clip_for(const eng::VoiceStart& v);
  int free_channel();
  int channel_of(eng::VoiceId id) const;
  static void make_chunk(Clip& c);

  int rate_ = 44100;
  bool open_ = false;
  std::map<std::string, Clip> clips_;
  std::map<std::pair<std::string, int>, Clip> pitched_;  // by clip and quarter semitones
  std::vector<Chan> chans_;
  std::unordered_map<eng::VoiceId, int> where_;
  // Voices of clips that could not be made: silent, but they last their length.
  eng::HeadlessMixer silent_;
  std::unordered_map<eng::VoiceId, eng::VoiceId> silent_ids_;
  eng::VoiceId next_ = 1;
  bool holding_ = false;
};

// Makes every clip of a catalogue from its recipe at `rate` (spread over a few cores), as
// interleaved 16-bit stereo. Clips without a usable recipe are left out and named in
// `warnings`.
std::map<std::string, std::vector<int16_t>> synthesize_all(const eng::ClipCatalogue& catalogue,
                                                           const Recipes& recipes, int rate,
                                                           std::vector<std::string>& warnings);

}  // namespace app::sdl
