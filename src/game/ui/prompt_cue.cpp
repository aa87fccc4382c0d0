/*
 * Pulses a highlight while the arrow prompt on the same object accepts input, and shows a short
 * note when the prompt goes away failed. PromptCue remembers whether the window ever opened, which
 * decides the wording, and hands the text to the shared PromptNote.
 */
#include "game/ui/prompt_cue.h"

#include <cmath>

#include "game/capture/arrow_qte.h"
#include "platform/core/handles.h"
#include "platform/render/camera.h"

namespace game {

ArrowPrompt* PromptCue::prompt() const {
  for (auto& c : game_object().components())
    if (auto* p = dynamic_cast<ArrowPrompt*>(c.get()); p && p->alive()) return p;
  return nullptr;
}

void PromptCue::on_enable() {
  saw_window_ = false;
  t_ = 0;
  if (window) window->set_enabled(false);
}

void PromptCue::update() {
  ArrowPrompt* p = prompt();
  const bool open = p && p->cando && !p->stop;
  saw_window_ |= open;
  if (!window) return;
  window->set_enabled(open);
  if (!open) return;
  // A pulse of size and brightness, so the window reads without its colour.
  t_ += engine().delta_time();
  // k swings between 0 and 1, pulse times a second, so the scale runs from 1 to 1.12 and the alpha
  // from 0.65 to 1.
  const float k = 0.5f + 0.5f * std::sin(t_ * pulse * 6.2831853f);
  window->game_object().set_local_scale({1.f + 0.12f * k, 1.f + 0.12f * k, 1});
  window->color.a = 0.65f + 0.35f * k;
}

void PromptCue::on_disable() {
  if (window) window->set_enabled(false);
  // The size test guards the read of arrow[2], the failure picture.
  ArrowPrompt* p = prompt();
  // A prompt goes away showing its failure picture only when it failed.
  if (!p || !p->sp || p->arrow.size() < 3 || !(p->sp->sprite == p->arrow[2])) return;
  if (PromptNote::pn) PromptNote::pn->Show(saw_window_ ? "Missed" : "Too early", game_object().position());
}

void PromptNote::awake() { eng::claim_handle(pn, this); }

void PromptNote::start() {
  if (label) label->set_enabled(false);
}

void PromptNote::Show(const std::string& text, eng::Vec3 world) {
  if (!label) return;
  label->text = text;
  label->set_enabled(true);
  if (canvas && eng::Camera::main(engine()))
    label->game_object().set_position(worldToUISpace(canvas.get(), world + eng::Vec3{0, 1.6f, 0}));
  // Without this, the countdown of an earlier note could hide the new one too soon.
  stop_routine("Fade");
  start_routine("Fade", Fade());
}

eng::Routine PromptNote::Fade() {
  co_await eng::seconds(hold);
  if (label) label->set_enabled(false);
}

ENG_REGISTER_COMPONENT(PromptCue);
ENG_REGISTER_COMPONENT(PromptNote);

}  // namespace game
