/*
 * Drives the mouse and the ground bird, one class split by `bird`. Starting gives the creature its
 * patrol state and then switches it off; enabling it starts whichever scent and call routines
 * apply, and each frame runs the current state before turning, flattening and scaling the body.
 * The shared states call back through the MouseKind hooks when rest or flight begins and ends.
 */
#include "game/creatures/mouse.h"

#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"

namespace game {

// ---------------------------------------------------------------- Mouse

void Mouse::set_sorting(int order) {
  if (sp) sp->sortingOrder = order;
}

void Mouse::walk_sorting(bool up) {
  if (bird) set_sorting(up ? 9 : 2);
}

// A mouse ignores both arguments, so the -1 passed for its squeaks has no effect.
void Mouse::call(int bird_clip, float bird_volume) {
  if (bird)
    call_voice(bird_clip, bird_volume);
  else
    call_voice(0);
}

void Mouse::on_enable() {
  if (!toot) {
    start_routine("smellsyo", smellsyo());
    // `bird` is tested before take_voice here and below, so one enable asks for a voice at most
    // once.
    if (!bird && take_voice())
      start_routine("RandoSqueaks", calls_every_five_seconds([this] { call(0, -1); }));
  }
  // A bird outside the population still calls.
  if (bird && take_voice())
    start_routine("RandoBcall", calls_every_five_seconds([this] { call(0, 0.5f); }));
}

void Mouse::start() {
  ChangeState(std::make_unique<PatrolState>());
  if (!toot) {
    if (EnemySpawns* es = EnemySpawns::es.get()) es->enemyamt += 1;
    start_routine("smellsyo", smellsyo());
  }
  start_routine("NonU", NonU());
  // Asleep until the sleep anchor sees the view come near. Deactivating ends every
  // routine just started, so only the first "NonU" pass ever runs.
  game_object().set_active(false);
  set_enabled(false);
}

void Mouse::update() {
  currentState.execute();
  turn_pivot();
  flatten();
  face_heading_or_away();

  eng::GameObject& g = game_object();
  const bool walking = shows_moving();
  const eng::Vec3 s = g.local_scale();
  // A walking bird at 1 grows to 1.3 unless `Ye` is set. Shrinking waits until walking stops, so
  // setting `Ye` mid-walk leaves 1.3 in place.
  if (bird && walking && s.x != 1.3f && !Ye)
    g.set_local_scale({1.3f, 1.3f, s.z});
  else if (s.x != 1.f && !walking)
    g.set_local_scale({1.f, 1.f, s.z});
}

eng::Routine Mouse::Peck() {
  // Cleared before the wait, so a later "NonU" pass does not answer the same request twice.
  which = 0;
  set_anim("Peck", true);
  co_await eng::seconds(0.5);
  set_anim("Peck", false);
  co_await eng::next_frame();
}

eng::Routine Mouse::NonU() {
  for (;;) {
    gate_calls(bird ? "RandoBcall" : "RandoSqueaks");
    if (WhichAp < 0) WhichAp = 0;
    const bool in_burrow = snake_in_burrow();
    // The burrow is excluded because it zeroes moveSpeed itself; a zero speed anywhere else
    // freezes the heading through heading_frozen.
    if (moveSpeed == 0 && !in_burrow) stuck = true;
    if (in_burrow) moveSpeed = 0;
    if (which == 1) start_routine("Peck", Peck());
    co_await eng::seconds(0.5);
  }
}

// ---------------------------------------------------------------- the kind

eng::GameObject* MouseKind::scent_mark(Mouse& m) {
  if (!m.bird)
    if (auto* pool = ObjectPooler::SharedInstance.get()) return pool->GetPooledObject();
  if (m.bird)
    if (auto* pool = ObjectPooler1::SharedInstance.get()) return pool->GetPooledObject();
  return nullptr;
}

void MouseKind::rest(Mouse& m) {
  m.which = creature_range(0, 2);
  // With `Ye` cleared, a bird can grow again on its next walk.
  m.Ye = false;
}

void MouseKind::end_rest(Mouse& m) { m.set_anim("Peck", false); }

void MouseKind::start_flight(Mouse& m) {
  if (m.hitbox) m.hitbox->isTrigger = false;
  m.call(1, 0.75f);
}

void MouseKind::end_flight(Mouse& m) {
  if (m.hitbox) m.hitbox->isTrigger = true;
  m.walk_sorting(false);
}

// ---------------------------------------------------------------- pin

void Mousesupp::update() {
  // Written every frame, so a speed set elsewhere lasts only until the next update.
  if (moose) moose->moveSpeed = 0;
}

void Mousesupp::on_destroy() {
  if (spoog) engine().destroy(spoog.get());
}

ENG_REGISTER_COMPONENT(Mouse);
ENG_REGISTER_COMPONENT(MSight);
ENG_REGISTER_COMPONENT(Mousesupp);

}  // namespace game
