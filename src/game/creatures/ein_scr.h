// The sleep anchor: keeps its creature switched off while it is out of the player's
// view, wakes it when the view area (tagged "ScreenS") touches the anchor, rides on it
// while it is up, and parks it and switches it off when the view area leaves.
#pragma once

#include <cstdint>

#include "game/creatures/ambient.h"
#include "game/creatures/boar.h"
#include "game/creatures/bun.h"
#include "game/creatures/mouse.h"

namespace game {

class EinScr : public eng::Component {
  ENG_COMPONENT(EinScr)
 public:
  eng::Ref<Mouse> mouse;
  eng::Ref<Boar> boar;
  eng::Ref<Butterfly> npcs;
  eng::Ref<Bun> bun;
  eng::Ref<Lizard> liz;
  bool bn = false, bo = false, m = false, npc = false, l = false;
  int spawn = 0;        // 0 asks the next frame tick to start "Resetti"
  bool change = false;  // "Resetti" is moving a creature: do not follow it meanwhile

  template <class V>
  void fields(V& v) {
    v("mouse", mouse);
    v("boar", boar);
    v("npcs", npcs);
    v("bun", bun);
    v("liz", liz);
    v("bn", bn);
    v("bo", bo);
    v("m", m);
    v("npc", npc);
    v("l", l);
    v("spawn", spawn);
    v("change", change);
  }

  void awake() override;
  void update() override;
  void on_trigger_enter(eng::Collider2D& other) override;
  void on_trigger_stay(eng::Collider2D& other) override;
  void on_trigger_exit(eng::Collider2D& other) override;
  // Only the view area's stay can wake anything, and it does nothing while every sprite it
  // last looked at is still on (shown_).
  std::span<const std::string_view> stay_tags() const override;
  eng::QuietStays quiet_stays() const override { return {kChannel, shown_}; }

  // Put to sleep: each parked creature goes back to the anchor's place, 0.1 s apart.
  eng::Routine Resetti();

 private:
  // Calls f(creature, parks, stay_wakes) for each managed creature still alive, in the
  // order bunny, boar, mouse, lizard, butterfly. `parks`: a bunny, boar or mouse, parked
  // and deactivated rather than only disabled; `stay_wakes`: the staying view may wake it.
  template <class F>
  void each_managed(F&& f);
  // The same for the one creature of a kind (0 bunny, 1 boar, 2 mouse, 3 lizard,
  // 4 butterfly); false when that kind is not managed or is gone.
  template <class F>
  bool with_kind(int kind, F&& f);
  [[gnu::noinline]] void ride(eng::GameObject& creature);
  // Whether ride would find nothing to do.
  bool rides_on(const eng::GameObject& creature) const;
  // The frame tick's first step: rides on each managed creature that is up.
  void follow();
  // Reads the managed creatures' objects again (the count of watched changes moved): which
  // are up, watching each, and rides on those up.
  [[gnu::noinline]] void look_again(uint64_t now);
  eng::Component* managed(int kind);
  // The view has left: "Resetti" starts.
  [[gnu::noinline]] void put_to_sleep();
  // The staying view's look: wakes each managed creature whose sprite renderer is off,
  // unless it is held or exhausted.
  [[gnu::noinline]] void wake_hidden();
  template <class C>
  static void wake(C& c, bool parks);
  template <class C>
  static void switch_off(C& c, bool parks);

  // What the frame tick and the staying view last found, kept so that they need not look
  // again while nothing they read has changed. The anchors count on a channel of their
  // own: creatures wake and sleep about once a second in the game, which on the scent
  // points' channel would make their pass look again.
  //  - looked_, up_: the engine's count of watched changes (Engine::watched_changes) when
  //    the frame tick last read its creatures' objects, and which kinds (a bit each, by
  //    Kind) it found active then. Those objects are watched, so while the count stays the
  //    tick rides on the same ones without reading their flags (a line of each creature
  //    that nothing else in its frame reads), and with none up it has nothing to do.
  //  - shown_: the count when every managed creature's sprite renderer was found on (or
  //    none), nothing to wake, kNever otherwise. Those renderers are watched.
  // The kind flags and the references the looks go through are authored and written by
  // no rule; an assignment from outside (--set) counts as a watched change. A creature
  // destroyed meanwhile only leaves less to do.
  static constexpr int kChannel = 1;
  static constexpr uint64_t kNever = UINT64_MAX;
  uint8_t up_ = 0;  // beside `change`, in what was padding
  uint64_t looked_ = kNever, shown_ = kNever;
};

}  // namespace game
