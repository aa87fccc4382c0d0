// What makes a capture prompt readable by every player, beside its ring's colour: a
// target band that appears and pulses while the response window is open (so a player who
// cannot tell green from red sees the moment by its shape and brightness), and a short
// note when a prompt fails, "Too early" or "Missed", over the place it was.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace game {

class ArrowPrompt;

// On a prompt (its template), beside the prompt component.
class PromptCue : public eng::Component {
  ENG_COMPONENT(PromptCue)
 public:
  eng::Ref<eng::SpriteRenderer> window;  // the band shown while the window is open
  float pulse = 6;                       // pulses a second

  template <class V>
  void fields(V& v) {
    v("window", window);
    v("pulse", pulse);
  }

  void on_enable() override;
  void update() override;
  void on_disable() override;

 private:
  ArrowPrompt* prompt() const;
  bool saw_window_ = false;
  float t_ = 0;
};

// The one note over the HUD; PromptCue shows it when a prompt fails.
class PromptNote : public eng::Component {
  ENG_COMPONENT(PromptNote)
 public:
  static inline eng::Ref<PromptNote> pn;
  eng::Ref<eng::Text> label;
  eng::Ref<eng::Canvas> canvas;
  float hold = 1.2f;  // seconds the note stays

  template <class V>
  void fields(V& v) {
    v("label", label);
    v("canvas", canvas);
    v("hold", hold);
  }

  void awake() override;
  void start() override;
  // Shows `text` over the world point for `hold` seconds.
  void Show(const std::string& text, eng::Vec3 world);
  eng::Routine Fade();
};

}  // namespace game
