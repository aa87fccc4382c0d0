// Sound through the page's Web Audio: the clips are made from the same recipes as on the
// desktop, here, and handed to the page once each; the page plays every voice as a
// buffer source of its own. Which voices live, and for how long, is kept here by the
// headless mixer's rules (a clip lasts length / pitch), so the game hears the same
// answers whether or not the browser has let sound start yet.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/sdl/synth.h"
#include "platform/audio/audio.h"

namespace app::web {

using sdl::Recipes;

class WebMixer final : public eng::Mixer {
 public:
  WebMixer(const eng::ClipCatalogue& catalogue, Recipes recipes);

  eng::VoiceId start(const eng::VoiceStart& v) override;
  void stop(eng::VoiceId id) override;
  void pause(eng::VoiceId id) override;
  void resume(eng::VoiceId id) override;
  void set_volume(eng::VoiceId id, float volume) override;
  eng::VoiceState state(eng::VoiceId id) const override;
  // Also makes a few clips ahead of need, within a small time budget per frame.
  void advance(double seconds) override;

  // The page's audio is running at `rate` (after the first touch): clips can be made.
  void audio_ready(int rate);
  // The page holds a voice of this clip that waits for its sound (started before sound
  // ran): the clip is made now rather than in its turn.
  void want(int index);

  // Clips longer than this play at their own pitch whatever the source asks (the music
  // and the ambience), as on the desktop.
  static constexpr double kMaxPitchedSeconds = 4;
  // Time spent making clips ahead of need, per frame.
  static constexpr double kMakeBudgetSeconds = 0.004;

 private:
  struct Clip {
    int index = 0;
    bool made = false, broken = false;
  };
  // Makes the clip for the page if it is not made yet; false when it cannot be made.
  bool make(const std::string& name);

  const eng::ClipCatalogue& catalogue_;
  Recipes recipes_;
  std::map<std::string, Clip> clips_;
  std::vector<std::string> names_;    // by index
  std::vector<std::string> to_make_;  // the catalogue's clips, last made first
  int rate_ = 0;
  eng::HeadlessMixer voices_;
};

}  // namespace app::web
