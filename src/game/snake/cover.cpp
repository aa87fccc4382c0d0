#include "game/snake/cover.h"

#include <cstdint>
#include <cstring>

#include "game/snake/snek_head.h"

namespace game {

void GrassC::on_trigger_enter(eng::Collider2D& other) {
  if (other.game_object().tag() == "Unc" && grassc) grassc->set_active(true);
}

namespace {
constexpr std::string_view kUncover[] = {"Unc"};
}  // namespace

void GrassC::on_trigger_stay(eng::Collider2D& other) {
  if (other.game_object().tag() == kUncover[0] && grassc) grassc->set_active(true);
}

std::span<const std::string_view> GrassC::stay_tags() const { return kUncover; }

void GrassC::on_trigger_exit(eng::Collider2D& other) {
  if (other.game_object().tag() == "Unc" && grassc) grassc->set_active(false);
}

void Sniff::start() {
  first_ = game_object().get_component<Sniff>() == this;
  transcale = 1;
  if (!test) start_routine("Speeg", Speeg());
}

void Sniff::on_enable() {
  if (!started()) return;  // the first set-up is start's
  transcale = 1;
  if (!test) start_routine("Speeg", Speeg());
}

namespace {
bool same_size(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether the head switches the marks' pictures with the scent view.
bool view_switched() {
  SnekHead* sh = SnekHead::sh.get();
  return sh && sh->toggle;
}
}  // namespace

bool Sniff::tick_has_work(const Tick& t) {
  return !t.held || !same_size(t.size, t.held_at) || view_switched();
}

void Sniff::update() {
  // A mark's size changes every five seconds; on the frames between, its object is left
  // unread unless something else has touched a held scale since.
  if (!tick_->held || !same_size(transcale, tick_->held_at)) write_scale();
  if (view_switched() && sp) sp->set_enabled(SnekHead::sh->On);
}

void Sniff::write_scale() {
  eng::GameObject& g = game_object();
  const eng::Vec3 s{transcale, transcale, g.local_scale().z};
  if (!first_) {
    g.set_local_scale(s);
    return;
  }
  Tick& t = *tick_;
  const bool was_held = t.held;
  t.held = g.hold_local_scale(s);
  t.held_at = transcale;
  if (t.held && !was_held) engine().clear_at_next_release(this, &t.held);
}

eng::Routine Sniff::Speeg() {
  co_await eng::seconds(5);
  for (int i = 0; i < 9; ++i) {
    transcale -= 0.1f;
    co_await eng::seconds(5);
  }
  transcale -= 0.1f;
  game_object().set_active(false);
  co_await eng::next_frame();
}

ENG_REGISTER_COMPONENT(GrassC);
ENG_REGISTER_COMPONENT(Sniff);

}  // namespace game
