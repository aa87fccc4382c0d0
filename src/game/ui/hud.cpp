/*
 * Shows the snake's state on screen by polling SnekHead::sh: the bars on a quarter-second timer,
 * the prompts every frame. Without a head the bars and prompts keep their last state, and the
 * polling goes on until one appears.
 */
#include "game/ui/hud.h"

#include "game/authored.h"
#include "game/snake/snek_head.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

namespace game {

void FH::start() { start_routine("fhs", fhs()); }

eng::Routine FH::fhs() {
  for (;;) {
    if (SnekHead* sh = SnekHead::sh.get()) {
      if (food) food->set_fill_amount(sh->hunger / 100);
      if (drink) drink->set_fill_amount(sh->thirst / 100);
      if (health) health->set_fill_amount(sh->health / 100);
      if (energy) energy->set_fill_amount(sh->energy / 100);
    }
    co_await eng::seconds(0.25);
  }
}

void Text2Ws::update() {
  // Over the target: world -> screen with the main camera -> the canvas's own space with
  // its camera -> world through the canvas's transform.
  eng::Camera* cam = eng::Camera::main(engine());
  if (Target && canvas && cam) {
    canvas->place();
    eng::Vec3 sp = cam->world_to_screen(Target->position());
    eng::Vec2 local;
    eng::GameObject& cv = canvas->game_object();
    if (eng::screen_point_to_local_point(cv, {sp.x, sp.y}, canvas->camera(), local))
      game_object().set_position(cv.transform_point({local.x, local.y, 0}));
  }
  SnekHead* sh = SnekHead::sh.get();
  if (!sh) return;
  if (!toot) {
    if (sh->CanDrink) {
      switch_on(drink, true);
      switch_on(burrow, false);
    } else {
      switch_on(drink, false);
    }
    // Checked after the water so that a burrow wins: with both in reach, the drink prompt switched
    // on above goes off again.
    if (sh->burrowA) {
      switch_on(drink, false);
      switch_on(burrow, true);
    } else {
      switch_on(burrow, false);
    }
  }
  // Comes last, so the scent view's state overrides what the burrow test chose.
  if (other && sh->toggle) switch_on(burrow, sh->On);
}

void ARhelp::start() {
  eng::Camera* cam = eng::Camera::main(engine());
  // A 2400 by 1080 screen has an aspect of 2.22 and passes; 1920 by 1080 gives 1.78 and does not.
  if (cam && cam->aspect() >= 2.f && fuckbigphones) fuckbigphones->set_active(true);
}

ENG_REGISTER_COMPONENT(FH);
ENG_REGISTER_COMPONENT(Text2Ws);
ENG_REGISTER_COMPONENT(ARhelp);

}  // namespace game
