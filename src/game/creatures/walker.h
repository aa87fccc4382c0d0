// What every creature walks by: a heading pivot `CP` turned to the heading `Lrot`, and a
// heading point `LP` riding on it ahead of the creature, which the creature faces and
// walks towards and so never reaches.
#pragma once

#include "game/audio/voice_slots.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/render/sprite_renderer.h"

namespace game {

// A whole number from a included up to b excluded. Unlike the engine's own draw it also
// counts downwards when b is below a: (0, -360) gives 0, -1, ..., -359. One engine draw
// either way, so runs replay from their seed.
int creature_range(int a, int b);

// Every walker may hold a voice slot; the kinds that never call leave it untouched.
// The references first and the floats together, so no member leaves padding.
class Walker : public VoiceHolder {
 public:
  eng::Ref<eng::Animator> anim;  // "IsMoving", and the kind's own bools
  eng::Ref<eng::GameObject> CP, LP;
  eng::Ref<eng::SpriteRenderer> sp;
  float Lrot = 0;
  float moveSpeed = 0;

  // What every walker shows and is authored with, first and in this order.
  template <class V>
  void walker_fields(V& v) {
    v("anim", anim);
    v("Lrot", Lrot);
    v("CP", CP);
    v("LP", LP);
    v("moveSpeed", moveSpeed);
  }

  // The animator's "IsMoving", which every walker sets or reads each frame.
  void set_moving(bool on) {
    if (anim) anim->SetBool("IsMoving", on, is_moving_);
  }
  bool shows_moving() { return anim && anim->GetBool("IsMoving", is_moving_); }

  // Up axis along the x-y vector from the creature to LP.
  void face();
  // Towards LP by at most moveSpeed x frame time, never past it.
  void NMove();

  // CP's Euler angles become (its quaternion's x, its quaternion's y, Lrot): for a pivot
  // turned only about z that is a turn to Lrot degrees. Every walker calls it each frame
  // and nearly always finds the pivot as the last turn left it, so the check is inlined
  // into its tick and the turn itself is out of line.
  void turn_pivot() {
    eng::GameObject* cp = CP.get();
    if (cp && !(cp->rotation() == pivot_set_ && Lrot == pivot_lrot_)) turn_pivot_now(*cp);
  }
  // The coin and the heading: 0 draws Lrot in [0, 360), 1 in (-360, 0]. With
  // `keep_heading` the coin is still drawn but Lrot stays.
  void random_heading(int& which, bool keep_heading = false);
  // Turns the creature so its up axis points along d in the play plane; a zero vector
  // has no direction and leaves the rotation as it is.
  void look_along(eng::Vec3 d);
  // A step of `delta` towards target; a negative delta steps directly away from it.
  void step_towards(eng::Vec3 target, float delta);
  // The creature's position with z set to 0.
  void flatten();
  // Places a free scent mark at the creature's position and rotation and activates it.
  void drop_mark(eng::GameObject* mark) const;

  // The voice slot of kind `kind`: taken if one is free, given back, and a clip of the
  // kind played on the slot this walker last held. Without an audio director there are
  // no slots.
  bool take_voice(Voice kind);
  void give_back_voice(Voice kind);
  void play_on_slot(Voice kind, int clip, float volume = -1);

 private:
  // LP's world position; LP must be set.
  eng::Vec3 heading_point() const;
  // The pivot's turn, when the pivot or the heading changed.
  [[gnu::noinline]] void turn_pivot_now(eng::GameObject& cp);
  // A new direction's turn, kept with the direction.
  [[gnu::noinline]] void work_out_look(eng::Vec3 d);

  // The pivot's rotation after the last turn, and the heading it was turned to.
  eng::Quat pivot_set_{0, 0, 0, 0};
  float pivot_lrot_ = 0;
  eng::AnimParamSlot is_moving_;
  // The last direction look_along worked a turn out of, bit for bit, and that turn. A
  // walk on a steady course hands it the same vector frame after frame: the heading
  // point's offset is rounded to the grid of the creature's position the same way at
  // every step, so 9 in 10 looks find it (in the creature benchmark). (0, 0) is never
  // looked up, so it stands for none.
  float look_x_ = 0, look_y_ = 0;
  eng::Quat look_to_{};
};

}  // namespace game
