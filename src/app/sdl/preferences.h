// The desktop front end's own preferences, beside the game's settings file: sound
// volumes, key and controller bindings, whether the on-screen touch controls are shown,
// and the window mode. Kept as JSON in the XDG config folder, so a player can read and
// edit them; the game's settings file (tutorial, scaling) is a separate thing and stays
// exactly as it is.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"

namespace app::sdl {

struct Preferences {
  enum class Touch { Auto, Shown, Hidden };  // Auto: hidden until the first touch

  float music = 0.7f;    // 0..1
  float effects = 1.0f;  // 0..1
  // Action -> key (SDL scancode name) or controller button (SDL button name).
  std::map<std::string, std::string> keys = default_keys();
  std::map<std::string, std::string> buttons = default_buttons();
  Touch touch = Touch::Auto;
  bool fullscreen = false;

  // The actions a player can rebind, in the panel's order, with their captions.
  struct Action {
    const char* id;
    const char* caption;
  };
  static const std::vector<Action>& actions();
  static std::map<std::string, std::string> default_keys();
  static std::map<std::string, std::string> default_buttons();

  // $XDG_CONFIG_HOME/snek/preferences.json, or ~/.config/snek/preferences.json.
  static std::filesystem::path default_file();

  enum class LoadResult { Missing, Loaded, Broken };
  // Missing: the defaults stay. Broken (unreadable, not JSON, values of the wrong kind):
  // whatever could not be read keeps its default and `problem` says what was wrong; the
  // file is replaced at the next save.
  LoadResult load(const std::filesystem::path& file, std::string& problem);
  // Replaces the file atomically; false with err on failure.
  bool save(const std::filesystem::path& file, std::string& err) const;

  // Binds `key` to `action`; an action that had that key before gives it up, so one key
  // never does two things.
  void bind_key(const std::string& action, const std::string& key);
  void bind_button(const std::string& action, const std::string& button);
};

// Scales each voice by the music or effects volume (music: clips named "music..."), over
// the front end's own mixer. Changing a volume reaches the voices already sounding.
class VolumeMixer final : public eng::Mixer {
 public:
  explicit VolumeMixer(std::unique_ptr<eng::Mixer> inner) : inner_(std::move(inner)) {}
  void set_levels(float music, float effects);
  eng::Mixer& inner() { return *inner_; }

  eng::VoiceId start(const eng::VoiceStart& v) override;
  void stop(eng::VoiceId id) override { inner_->stop(id); }
  void pause(eng::VoiceId id) override { inner_->pause(id); }
  void resume(eng::VoiceId id) override { inner_->resume(id); }
  void set_volume(eng::VoiceId id, float volume) override;
  eng::VoiceState state(eng::VoiceId id) const override { return inner_->state(id); }
  void advance(double seconds) override;

 private:
  struct Voice {
    float volume;
    bool music;
  };
  float level(bool music) const { return music ? music_ : effects_; }
  std::unique_ptr<eng::Mixer> inner_;
  float music_ = 1, effects_ = 1;
  std::unordered_map<eng::VoiceId, Voice> voices_;
};

}  // namespace app::sdl
