#include "game/creatures/ein_scr.h"

#include <bit>
#include <type_traits>

namespace game {

namespace {

constexpr std::string_view kViewTag[] = {"ScreenS"};

bool is_view(const eng::Collider2D& c) { return c.compare_tag(kViewTag[0]); }

enum Kind { kBunny, kBoar, kMouse, kLizard, kButterfly, kKinds };

template <class C>
constexpr int kind_of() {
  if constexpr (std::is_same_v<C, Bun>) {
    return kBunny;
  } else if constexpr (std::is_same_v<C, Boar>) {
    return kBoar;
  } else if constexpr (std::is_same_v<C, Mouse>) {
    return kMouse;
  } else if constexpr (std::is_same_v<C, Lizard>) {
    return kLizard;
  } else {
    static_assert(std::is_same_v<C, Butterfly>);
    return kButterfly;
  }
}

}  // namespace

void EinScr::awake() { spawn = 1; }

template <class F>
[[gnu::always_inline]] inline bool EinScr::with_kind(int kind, F&& f) {
  switch (kind) {
    case kBunny:
      if (Bun* c = bn ? bun.get() : nullptr) return f(*c, true, !c->bit), true;
      return false;
    case kBoar:
      if (Boar* c = bo ? boar.get() : nullptr) return f(*c, true, true), true;
      return false;
    case kMouse:
      if (Mouse* c = m ? mouse.get() : nullptr) return f(*c, true, !c->Exhausted), true;
      return false;
    case kLizard:
      if (Lizard* c = l ? liz.get() : nullptr) return f(*c, false, true), true;
      return false;
    case kButterfly:
      if (Butterfly* c = npc ? npcs.get() : nullptr) return f(*c, false, true), true;
      return false;
  }
  return false;
}

// The kinds one after another rather than in a loop through with_kind's switch: each
// call's switch then folds away, and every frame tick and staying view comes here.
template <class F>
void EinScr::each_managed(F&& f) {
  with_kind(kBunny, f);
  with_kind(kBoar, f);
  with_kind(kMouse, f);
  with_kind(kLizard, f);
  with_kind(kButterfly, f);
}

template <class C>
void EinScr::wake(C& c, bool parks) {
  if (c.anim) c.anim->set_enabled(true);
  if (c.sp) c.sp->set_enabled(true);
  c.set_enabled(true);
  if (parks) c.game_object().set_active(true);
}

template <class C>
void EinScr::switch_off(C& c, bool parks) {
  if (c.anim) c.anim->set_enabled(false);
  if (c.sp) c.sp->set_enabled(false);
  c.set_enabled(false);
  if (parks) c.game_object().set_active(false);
}

// The anchor rides on its creature: the creature stands on its own and the anchor sits
// at its centre, turned with it.
void EinScr::ride(eng::GameObject& creature) {
  eng::GameObject& self = game_object();
  // Asking set_parent would also read each object's first cache line (whether it is
  // alive, which both are here) to find the same.
  if (creature.parent()) creature.set_parent(nullptr);
  if (self.parent() != &creature) self.set_parent(&creature);
  if (!self.at_local_origin()) self.set_local_position({});
  eng::Quat r = creature.rotation();
  if (!(self.rotation() == r)) self.set_rotation(r);
}

// Nearly every frame finds it so: ride would then only read what this reads.
[[gnu::always_inline]] inline bool EinScr::rides_on(const eng::GameObject& creature) const {
  const eng::GameObject& self = game_object();
  if (creature.parent() || self.parent() != &creature || !self.at_local_origin()) return false;
  const eng::Quat r = creature.rotation();
  return self.rotation() == r;
}

void EinScr::look_again(uint64_t now) {
  each_managed([&](auto& c, bool, bool) {
    constexpr uint8_t bit = 1u << kind_of<std::remove_cvref_t<decltype(c)>>();
    eng::GameObject& g = c.game_object();
    // Watched up or down, so that whatever switches it counts before the next look.
    g.watch_switches(kChannel);
    up_ = static_cast<uint8_t>(g.active_self() ? up_ | bit : up_ & ~bit);
    if (up_ & bit && !change) ride(g);
  });
  looked_ = now;
}

// The creature of a kind, as with_kind finds it, or nullptr.
[[gnu::always_inline]] inline eng::Component* EinScr::managed(int kind) {
  eng::Component* found = nullptr;
  with_kind(kind, [&](auto& c, bool, bool) { found = &c; });
  return found;
}

// Nearly every frame either finds the same creatures up as the last look, or (far from the
// view) every one asleep with nothing to do until one of them is switched on. The bits of
// up_ are the kinds' numbers, so the rides go in each_managed's order; a kind whose
// reference has gone empty since is passed over, as each_managed would.
[[gnu::always_inline]] inline void EinScr::follow() {
  const uint64_t now = engine().watched_changes(kChannel);
  if (looked_ != now) return look_again(now);
  if (change) return;
  for (unsigned bits = up_; bits != 0; bits &= bits - 1)
    if (eng::Component* c = managed(std::countr_zero(bits)))
      if (!rides_on(c->game_object())) ride(c->game_object());
}

void EinScr::update() {
  follow();
  if (spawn == 0) put_to_sleep();
}

void EinScr::put_to_sleep() {
  start_routine("Resetti", Resetti());
  spawn += 1;
}

void EinScr::on_trigger_enter(eng::Collider2D& other) {
  if (!is_view(other)) return;
  each_managed([](auto& c, bool parks, bool) { wake(c, parks); });
}

// Called for every collider in the anchor's area every frame, nearly always to find every
// sprite already on: that is known without reading the other collider or the creatures.
void EinScr::on_trigger_stay(eng::Collider2D& other) {
  if (shown_ == engine().watched_changes(kChannel) || !is_view(other)) return;
  wake_hidden();
}

std::span<const std::string_view> EinScr::stay_tags() const { return kViewTag; }

void EinScr::wake_hidden() {
  const uint64_t now = engine().watched_changes(kChannel);
  bool all_shown = true;
  each_managed([&](auto& c, bool parks, bool stay_wakes) {
    eng::SpriteRenderer* sp = c.sp.get();
    if (!sp) return;
    if (sp->enabled()) return sp->watch_switches(kChannel);
    all_shown = false;
    if (stay_wakes) wake(c, parks);
  });
  shown_ = all_shown ? now : kNever;
}

void EinScr::on_trigger_exit(eng::Collider2D& other) {
  if (is_view(other)) spawn = 0;
}

eng::Routine EinScr::Resetti() {
  for (int k : {kBunny, kBoar, kMouse}) {
    eng::GameObject& self = game_object();
    const bool managed = with_kind(k, [&](auto& c, bool, bool) {
      change = true;
      self.set_parent(nullptr);
      c.game_object().set_parent(&self);
    });
    if (!managed) continue;
    co_await eng::seconds(0.1);
    // Looked up again: the creature may have been eaten meanwhile.
    with_kind(k, [&](auto& c, bool parks, bool) {
      // Back where the put-to-sleep began, undoing its last tenth of a second.
      eng::GameObject& g = c.game_object();
      g.set_local_position({});
      g.set_rotation(game_object().rotation());
      switch_off(c, parks);
    });
    change = false;
  }
  for (int k : {kButterfly, kLizard})
    with_kind(k, [](auto& c, bool parks, bool) { switch_off(c, parks); });
  co_await eng::next_frame();
}

ENG_REGISTER_COMPONENT(EinScr);

}  // namespace game
