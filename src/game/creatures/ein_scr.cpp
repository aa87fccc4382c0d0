#include "game/creatures/ein_scr.h"

namespace game {

namespace {

bool is_view(const eng::Collider2D& c) { return c.compare_tag("ScreenS"); }

enum Kind { kBunny, kBoar, kMouse, kLizard, kButterfly, kKinds };

}  // namespace

void EinScr::awake() { spawn = 1; }

// The creature of one kind if it is managed and still alive, and whether the staying
// view may wake it.
bool EinScr::managed(int kind, Managed& c, bool& stay_wakes) const {
  stay_wakes = true;
  switch (kind) {
    case kBunny:
      if (!bn || !bun) return false;
      c = {bun.get(), bun->anim.get(), bun->sp.get(), true};
      stay_wakes = !bun->bit;  // a bunny held by the snake stays off
      return true;
    case kBoar:
      if (!bo || !boar) return false;
      c = {boar.get(), boar->anim.get(), boar->sp.get(), true};
      return true;
    case kMouse:
      if (!m || !mouse) return false;
      c = {mouse.get(), mouse->anim.get(), mouse->sp.get(), true};
      stay_wakes = !mouse->Exhausted;
      return true;
    case kLizard:
      if (!l || !liz) return false;
      c = {liz.get(), liz->anim.get(), liz->sp.get(), false};
      return true;
    case kButterfly:
      if (!npc || !npcs) return false;
      c = {npcs.get(), npcs->anim.get(), npcs->sp.get(), false};
      return true;
  }
  return false;
}

// Calls f(creature, stay_wakes) for each managed creature, in the order bunny, boar,
// mouse, lizard, butterfly.
template <class F>
void EinScr::each_managed(F&& f) {
  for (int k = 0; k < kKinds; ++k) {
    Managed c{};
    bool stay_wakes = true;
    if (managed(k, c, stay_wakes)) f(c, stay_wakes);
  }
}

void EinScr::wake(const Managed& c) {
  if (c.anim) c.anim->set_enabled(true);
  if (c.sp) c.sp->set_enabled(true);
  c.creature->set_enabled(true);
  if (c.parks) c.creature->game_object().set_active(true);
}

void EinScr::switch_off(const Managed& c) {
  if (c.anim) c.anim->set_enabled(false);
  if (c.sp) c.sp->set_enabled(false);
  c.creature->set_enabled(false);
  if (c.parks) c.creature->game_object().set_active(false);
}

// The anchor rides on its creature: the creature stands on its own and the anchor sits
// at its centre, turned with it.
void EinScr::ride(eng::GameObject& creature) {
  eng::GameObject& self = game_object();
  creature.set_parent(nullptr);
  self.set_parent(&creature);
  if (!(self.local_position() == eng::Vec3{})) self.set_local_position({});
  eng::Quat r = creature.rotation();
  if (!(self.rotation() == r)) self.set_rotation(r);
}

void EinScr::update() {
  each_managed([&](const Managed& c, bool) {
    eng::GameObject& g = c.creature->game_object();
    if (g.active_self() && !change) ride(g);
  });
  if (spawn == 0) {
    start_routine("Resetti", Resetti());
    spawn += 1;
  }
}

void EinScr::on_trigger_enter(eng::Collider2D& other) {
  if (!is_view(other)) return;
  each_managed([](const Managed& c, bool) { wake(c); });
}

void EinScr::on_trigger_stay(eng::Collider2D& other) {
  if (!is_view(other)) return;
  each_managed([](const Managed& c, bool stay_wakes) {
    if (stay_wakes && c.sp && !c.sp->enabled()) wake(c);
  });
}

void EinScr::on_trigger_exit(eng::Collider2D& other) {
  if (is_view(other)) spawn = 0;
}

eng::Routine EinScr::Resetti() {
  for (int k : {kBunny, kBoar, kMouse}) {
    Managed c{};
    bool unused;
    if (!managed(k, c, unused)) continue;
    change = true;
    eng::GameObject& self = game_object();
    self.set_parent(nullptr);
    c.creature->game_object().set_parent(&self);
    co_await eng::seconds(0.1);
    // Looked up again: the creature may have been eaten meanwhile.
    if (managed(k, c, unused)) {
      // Back where the put-to-sleep began, undoing its last tenth of a second.
      eng::GameObject& g = c.creature->game_object();
      g.set_local_position({});
      g.set_rotation(game_object().rotation());
      switch_off(c);
    }
    change = false;
  }
  for (int k : {kButterfly, kLizard}) {
    Managed c{};
    bool unused;
    if (managed(k, c, unused)) switch_off(c);
  }
  co_await eng::next_frame();
}

ENG_REGISTER_COMPONENT(EinScr);

}  // namespace game
