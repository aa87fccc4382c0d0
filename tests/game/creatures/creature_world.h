// A small creature world built in code: the spawner's counts, an audio director with
// three sound sources per kind, the five pools, an inert snake head (tag "Sneek") to be
// seen, and builders for creatures with their heading pivot, sight area and anchor.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../global_handles.h"
#include "game/audio/audio_manager.h"
#include "game/creatures/ambient.h"
#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/ein_scr.h"
#include "game/creatures/food_boi.h"
#include "game/creatures/mouse.h"
#include "game/population/enemy_spawns.h"
#include "game/population/object_pooler.h"
#include "game/snake/snek_head.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"

namespace creature_test {

using eng::Vec3;

struct CreatureWorld : ::testing::Test {
  eng::Engine e;
  game::EnemySpawns* spawns = nullptr;
  game::AudioManager* audio = nullptr;
  eng::GameObject* head_go = nullptr;
  game::SnekHead* head = nullptr;
  static constexpr float kDt = 1.f / 60;

  void SetUp() override {
    game::testing::reset_global_handles();

    spawns = e.create_object("Spawner")->add_component<game::EnemySpawns>();
    auto* a = e.create_object("Audio");
    a->set_active(false);
    audio = a->add_component<game::AudioManager>();
    for (auto* list :
         {&audio->MouseAs, &audio->BirbAs, &audio->BoarAs, &audio->FoxAs, &audio->BunAs})
      for (int i = 0; i < 3; ++i) list->push_back(source(a));
    audio->MouseSo = {clip("mouse_call"), clip("mouse_eaten")};
    audio->BirbSo = {clip("bird_call"), clip("bird_flee")};
    audio->BoarSo = {clip("boar_call"), clip("boar_notice"), clip("boar_attack")};
    audio->FoxSo = {clip("fox_notice"), clip("fox_attack")};
    audio->BunSo = {clip("bunny_call")};
    a->set_active(true);

    // An inert head: no meters, no movement, only the flags the creatures read.
    head_go = e.create_object("Head");
    head_go->set_tag("Sneek");
    head_go->set_active(false);
    head_go->set_position({100, 100, 0});
    head = head_go->add_component<game::SnekHead>();
    head->tutorial = true;
    head_go->add_component<eng::CircleCollider2D>()->radius = 0.5f;
    head_go->set_active(true);
  }

  static eng::AudioClip clip(const char* name) { return {name, 0.5}; }
  eng::AudioSource* source(eng::GameObject* parent) {
    return e.create_object("Source", parent)->add_component<eng::AudioSource>();
  }

  // A creature on its own object, still inactive so that it can be wired first: its
  // animator, sprite, heading pivot and a heading point 2 units ahead.
  template <class C>
  C* make(const char* name, Vec3 pos) {
    auto* g = e.create_object(name);
    g->set_active(false);
    g->set_position(pos);
    auto* c = g->add_component<C>();
    c->anim = g->add_component<eng::Animator>();
    c->sp = g->add_component<eng::SpriteRenderer>();
    auto* cp = e.create_object("CP", g);
    auto* lp = e.create_object("LP", cp);
    lp->set_local_position({0, 2, 0});
    c->CP = cp;
    c->LP = lp;
    if constexpr (std::is_same_v<C, game::Mouse>) {
      c->hitbox = g->add_component<eng::BoxCollider2D>();
      c->hitbox->isTrigger = true;
      c->hitbox->size = eng::Vec2{0.6f, 0.6f};
    }
    return c;
  }

  // The sight area: a trigger circle on a child, served by S.
  template <class S, class C>
  S* add_sight(C* c, float radius) {
    eng::GameObject* g = e.create_object("Sight", &c->game_object());
    g->add_component<eng::CircleCollider2D>()->radius = radius;
    g->get_component<eng::CircleCollider2D>()->isTrigger = true;
    auto* s = g->add_component<S>();
    if constexpr (std::is_same_v<S, game::BSight1>)
      s->boar = c;
    else
      s->moose = c;
    return s;
  }

  // Activates a creature and runs its first frame: the counted ones switch themselves
  // off there.
  template <class C>
  C* live(C* c) {
    c->game_object().set_active(true);
    frames(1);
    return c;
  }

  // What the sleep anchor does to wake a creature.
  template <class C>
  void wake(C* c) {
    if (c->anim) c->anim->set_enabled(true);
    if (c->sp) c->sp->set_enabled(true);
    c->set_enabled(true);
    c->game_object().set_active(true);
  }

  template <class C>
  C* awake(const char* name, Vec3 pos) {
    C* c = live(make<C>(name, pos));
    wake(c);
    return c;
  }

  template <class S, class C>
  S* state(C* c) {
    return dynamic_cast<S*>(c->current_state());
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.step(kDt);
  }
  void run_for(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt))); }
  // Frames until pred holds, at most `limit` seconds; returns the seconds it took, or -1.
  template <class P>
  double until(P pred, double limit) {
    for (int i = 0; i <= static_cast<int>(std::lround(limit / kDt)); ++i) {
      if (pred()) return i * kDt;
      e.step(kDt);
    }
    return -1;
  }
};

}  // namespace creature_test
