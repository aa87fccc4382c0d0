// The player: the snake's head. It carries the whole snake's state (meters, bite, cover,
// burrow, scent view), which creatures, the capture, burrows, goals and the HUD read and
// write through SnekHead::sh.
#pragma once

#include "game/run/play_state.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"

namespace game {

class ButtonBoi;
class ButtonBoi2;

class SnekHead : public PlayerGauge {
  ENG_COMPONENT(SnekHead)
 public:
  static inline eng::Ref<SnekHead> sh;

  // Locomotion and controls.
  float fSpeed = 10;
  float overallSpeed = 10;
  float sprintSpeed = 15;
  bool sprint = false;
  int spawnSpr = 0;
  int e1 = 5;
  bool moving = false;
  bool weewoo = false;
  bool LTurn = false, RTurn = false;
  eng::Ref<eng::GameObject> LGo, RGo;
  eng::Ref<eng::Joystick> joy, joySpr;
  eng::Ref<ButtonBoi> bb;
  eng::Ref<ButtonBoi2> bb2;
  eng::Ref<eng::AudioSource> As, Br;
  eng::Ref<eng::SpriteRenderer> sp;
  bool tutorial = false;
  eng::Ref<eng::GameObject> wholesnek;

  // Meters, drink and damage.
  float hunger = 100, thirst = 100, energy = 100, health = 100;
  int hN = 50, tN = 50;
  int hungint = 0;
  bool dye = false;
  bool TakingDamage = false;
  int spawn = 0;
  bool Dead = false;
  eng::Ref<eng::GameObject> Death, Lenergy;
  bool CanDrink = false, Drinking = false;
  int IntSpawn = 0;
  bool EInteract = false;
  eng::Ref<eng::GameObject> Fboi;

  // Bite and lunge.
  bool biting = false;
  bool MBite = false;
  int BiteSpawn = 0;
  int e2 = 5;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::AudioSource> bites;
  eng::Ref<eng::CircleCollider2D> headN, HeadG;

  // Contacts, cover and scent view.
  bool hidden = false;
  eng::Ref<eng::Text> HiddenT;
  bool inburrow = false, burrowA = false;
  bool toggle = false, On = false, moo = false;
  eng::Ref<eng::GameObject> Bub1, Bub2;
  eng::Ref<eng::Animator> tongue;

  // Used by the capture sequence.
  eng::Ref<eng::CircleCollider2D> cc, cc2;
  eng::Ref<eng::GameObject> ButtonU, ButtonD, ButtonL, ButtonR;

  template <class V>
  void fields(V& v) {
    v("fTurnRate", fTurnRate);
    v("fSpeed", fSpeed);
    v("overallSpeed", overallSpeed);
    v("sprintSpeed", sprintSpeed);
    v("sprint", sprint);
    v("spawnSpr", spawnSpr);
    v("e1", e1);
    v("moving", moving);
    v("weewoo", weewoo);
    v("LTurn", LTurn);
    v("RTurn", RTurn);
    v("LGo", LGo);
    v("RGo", RGo);
    v("joy", joy);
    v("joySpr", joySpr);
    v("bb", bb);
    v("bb2", bb2);
    v("As", As);
    v("Br", Br);
    v("sp", sp);
    v("tutorial", tutorial);
    v("wholesnek", wholesnek);
    v("hunger", hunger);
    v("thirst", thirst);
    v("energy", energy);
    v("health", health);
    v("hN", hN);
    v("tN", tN);
    v("hungint", hungint);
    v("dye", dye);
    v("TakingDamage", TakingDamage);
    v("spawn", spawn);
    v("Dead", Dead);
    v("Death", Death);
    v("Lenergy", Lenergy);
    v("CanDrink", CanDrink);
    v("Drinking", Drinking);
    v("IntSpawn", IntSpawn);
    v("EInteract", EInteract);
    v("Fboi", Fboi);
    v("biting", biting);
    v("MBite", MBite);
    v("BiteSpawn", BiteSpawn);
    v("e2", e2);
    v("anim", anim);
    v("bites", bites);
    v("headN", headN);
    v("HeadG", HeadG);
    v("hidden", hidden);
    v("HiddenT", HiddenT);
    v("inburrow", inburrow);
    v("burrowA", burrowA);
    v("toggle", toggle);
    v("On", On);
    v("moo", moo);
    v("Bub1", Bub1);
    v("Bub2", Bub2);
    v("tongue", tongue);
    v("cc", cc);
    v("cc2", cc2);
    v("ButtonU", ButtonU);
    v("ButtonD", ButtonD);
    v("ButtonL", ButtonL);
    v("ButtonR", ButtonR);
  }

  void awake() override;
  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
  // Its stay keeps only the cover and the water flags.
  std::span<const std::string_view> stay_tags() const override;

  // Routines, by the names they are started and stopped with.
  eng::Routine Startthing();
  eng::Routine Sprint();
  eng::Routine Starving();
  eng::Routine Thirsty();
  eng::Routine DeEnergy();
  eng::Routine Dying();
  eng::Routine Drinkies();
  eng::Routine DReset();
  eng::Routine BReset();
  eng::Routine Lunge();
  eng::Routine NewDayReset();

  float energy_level() const override { return energy; }

  // What the rest of the game asks of the head.
  // A hit (a boar's bite area on the head or a segment): the damage is taken next frame.
  void take_damage() { TakingDamage = true; }
  // A step of a meal going down.
  void feed(float amount) { hunger += amount; }
  // A capture holds the head where it latched: no speed, and the bite held.
  void hold_for_capture() {
    fSpeed = 0;
    biting = true;
  }
  // The end of a capture, won or lost: back on the snake, the bite let go.
  void release_from_capture() {
    if (wholesnek) game_object().set_parent(wholesnek.get());
    biting = false;
  }
  // The head's two capture colliders as triggers (during a capture) or solid.
  void set_capture_triggers(bool on) {
    if (cc) cc->isTrigger = on;
    if (cc2) cc2->isTrigger = on;
  }

  // What burrows, goals and the eagle ask of the head.
  void rest_at(eng::GameObject* spot);  // held still, attached to a burrow's resting point
  void wake_up();                       // back under the whole snake, full energy
  void pass_night();                    // health restored, the night's cost charged
  void start_new_day();                 // free again, both buttons re-armed
  void upgrade_sprint() { sprintSpeed += 1; }
  void upgrade_speed() { overallSpeed += 1; }
  void cheaper_moves() { e1 -= 1; e2 -= 1; }
  void cheaper_nights() { hN = tN = 35; }
  void taken() { health = 0; }

  // Whether a joystick is deflected: either axis non-zero after its own snapping.
  static bool deflected(const eng::Joystick* j);

 private:
  float fTurnRate = 90;

  // The steps of the frame, in the order update() runs them.
  void clear_starving_latch();
  void follow_turn_buttons();
  void stop_licking_when_dead();
  void keep_flat_outside_capture();
  bool held_still() const;
  void sort_above_burrow();
  void clamp_meters();
  void tire();
  void show_low_energy();
  void show_hidden();
  void die_of_wounds();
  void starve_or_recover();
  void steer();
  void start_drinking();
  void end_sprint();
  void crawl();
  void rustle_in_cover();
  void follow_scent_view();
  void stop_when_let_go();
  void bite_step();
  void coast();
  void take_hit();
};

// The bite button's pulse: enabled by the button, it raises SnekHead::sh.MBite for two
// seconds and then disables itself.
class ButtonBoi : public eng::Component {
  ENG_COMPONENT(ButtonBoi)
 public:
  void on_enable() override;
  eng::Routine Breset();
};

// The interact button's pulse, the same for SnekHead::sh.EInteract.
class ButtonBoi2 : public eng::Component {
  ENG_COMPONENT(ButtonBoi2)
 public:
  void on_enable() override;
  eng::Routine ResetA();
};

}  // namespace game
