/*
 * Runs one timed arrow prompt of a capture: a ring shrinks, and the matching button must be
 * pressed while the ring is green. The QTE routine opens and shuts that window through cando, and
 * update polls the button and judges the press. A good press raises the grab's current count and
 * leaves the reset to Finished; an early press or a timeout goes through release, which ends the
 * capture. Each outcome sets again and deactivates the object, so that on_enable can set up the
 * next round.
 */
#include "game/capture/arrow_qte.h"

#include "game/audio/audio_manager.h"
#include "game/snake/feedback.h"
#include "game/snake/snek_head.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

namespace game {

namespace {
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kGreen{0.3f, 0.9f, 0.35f, 1};
constexpr eng::Color kRed{0.95f, 0.25f, 0.2f, 1};
}  // namespace

// Goes from world to screen to the canvas's local plane and back to world, giving the point on the
// canvas that covers worldPos. Without a canvas or main camera worldPos comes back unchanged; if
// the screen point cannot be converted, the canvas's own position does.
eng::Vec3 worldToUISpace(eng::Canvas* parentCanvas, eng::Vec3 worldPos) {
  if (!parentCanvas) return worldPos;
  eng::Engine& e = parentCanvas->engine();
  eng::Camera* cam = eng::Camera::main(e);
  if (!cam) return worldPos;
  parentCanvas->place();
  eng::Vec3 s = cam->world_to_screen(worldPos);
  eng::Vec2 local;
  eng::GameObject& cv = parentCanvas->game_object();
  if (!eng::screen_point_to_local_point(cv, {s.x, s.y}, parentCanvas->camera(), local))
    return cv.position();
  return cv.transform_point({local.x, local.y, 0});
}

float qte_timerspeed(int speed) {
  switch (speed) {
    case 6:
      return 1.4f;
    case 7:
      return 1.2f;
    case 8:
      return 1.0f;
    case 9:
      return 0.8f;
    case 10:
      return 0.7f;
    case 11:
      return 0.6f;
    default:
      return speed < 6 ? 1.4f : 0.5f;
  }
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::validate(std::vector<std::string>& problems) const {
  // show_arrow ignores an index past the end, so a short list would leave the previous sprite
  // showing.
  if (arrow.size() < 3) problems.push_back("arrow needs 3 sprites: at rest, passed, failed");
}

// The object whose active state carries the press, null while there is no head.
template <class C, ArrowDir D, bool S>
eng::GameObject* ArrowQTE<C, D, S>::button() const {
  SnekHead* h = SnekHead::sh.get();
  if (!h) return nullptr;
  switch (D) {
    case ArrowDir::Up:
      return h->ButtonU.get();
    case ArrowDir::Down:
      return h->ButtonD.get();
    case ArrowDir::Left:
      return h->ButtonL.get();
    case ArrowDir::Right:
      return h->ButtonR.get();
  }
  return nullptr;
}

// The interface element that place_button moves; a different object reference from button, which
// is only read for presses and switched on or off.
template <class C, ArrowDir D, bool S>
eng::GameObject* ArrowQTE<C, D, S>::element() const {
  GrabComp* g = GrabComp::gc.get();
  if (!g) return nullptr;
  switch (D) {
    case ArrowDir::Up:
      return g->u.get();
    case ArrowDir::Down:
      return g->d.get();
    case ArrowDir::Left:
      return g->l.get();
    case ArrowDir::Right:
      return g->r.get();
  }
  return nullptr;
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::place_button() {
  eng::GameObject* el = element();
  GrabComp* g = GrabComp::gc.get();
  if (!el || !g) return;
  eng::Vec3 anchor = S || !circp ? this->game_object().position() : circp->position();
  el->set_position(worldToUISpace(g->canvas.get(), anchor));
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::show_arrow(int i) {
  if (sp && i >= 0 && i < static_cast<int>(arrow.size()))
    sp->sprite = arrow[static_cast<size_t>(i)];
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::ring(bool shown, eng::Color c) {
  if (!circleo) return;
  circleo->set_enabled(shown);
  circleo->color = c;
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::fail_sound() {
  AudioManager* am = AudioManager::am.get();
  if (am && am->Qte && am->QteSo.size() > 0) am->Qte->PlayOneShot(am->QteSo[0]);
}

// Shared by both ways of failing. Setting current to 0 throws away the arrows already passed in
// this capture, and the captured animal goes back to a patrol state, whose type depends on kBunny.
template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::release() {
  SnekHead* h = sh.get();
  if (h) {
    h->set_capture_triggers(false);
    h->release_from_capture();
  }
  if (C* egt = EGT.get()) {
    egt->yo = false;
    egt->ActiveB = false;
    egt->current = 0;
    if (egt->mouse) {
      if constexpr (kBunny)
        egt->mouse->ChangeState(std::make_unique<PatrolState1>());
      else
        egt->mouse->ChangeState(std::make_unique<PatrolState>());
    }
  }
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::start() {
  // The nearest ancestor holding a C wins; the search begins at the parent, so one on this object
  // itself is not considered.
  for (eng::GameObject* g = this->game_object().parent(); g; g = g->parent())
    if (C* c = g->get_component<C>()) {
      EGT = c;
      break;
    }
  sh = EGT ? EGT->sh : eng::Ref<SnekHead>();
  if (circleo) circleo->set_enabled(true);
  // Drawn once: on_enable does not draw again but works out the wait from the same speed.
  speed = kBunny ? this->engine().random_range(10, 15) : this->engine().random_range(6, 10);
  timerspeed = qte_timerspeed(speed);
  show_arrow(0);
  scales = 1.5f;
  this->start_routine("QTE", QTE());
  if (eng::GameObject* b = button()) b->set_active(true);
  place_button();
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::on_enable() {
  if (!again) return;  // the first activation is the first start's
  ring(true, kWhite);
  timerspeed = qte_timerspeed(speed);
  cando = false;
  scales = 1.5f;
  show_arrow(0);
  stop = false;
  this->start_routine("QTE", QTE());
  // An inactive button counts as pressed, so one left over from the last round would fail this
  // round at once.
  if (eng::GameObject* b = button()) b->set_active(true);
  place_button();
  Msp = 0;
}

template <class C, ArrowDir D, bool S>
void ArrowQTE<C, D, S>::update() {
  place_button();
  const float dt = this->engine().delta_time();
  if (!stop) scales -= dt * 0.1f * static_cast<float>(speed);
  eng::GameObject* b = button();
  // A missing button is never a press; the round then runs to its timeout.
  const bool pressed = b && !b->active_self();
  if (cando) {
    // The button can stay inactive while Finished waits, so Msp keeps one press from being counted
    // again on each frame.
    if (pressed && Msp == 0) {
      show_arrow(1);
      if (circleo) circleo->set_enabled(false);
      if (C* egt = EGT.get()) egt->current += 1;
      stop = true;
      this->start_routine("Finished", Finished());
      // Otherwise the routine would go on to close the window and recolour the ring during the
      // half second of Finished.
      this->stop_routine("QTE");
      if (C* egt = EGT.get(); egt && egt->mouse) egt->mouse->moveSpeed -= 1;
      AudioManager* am = AudioManager::am.get();
      if (am && am->Qte && am->QteSo.size() > 1) am->Qte->PlayOneShot(am->QteSo[1]);
      if (test::tt) test::tt->request_squeeze();
      again = true;
      Msp += 1;
    }
  } else if (pressed && !stop && Msp == 0) {
    // Too early: before the ring turned green, or in its red tenth of a second.
    show_arrow(2);
    if (circleo) circleo->set_enabled(false);
    release();
    fail_sound();
    // Set before deactivating, since on_enable returns early without it.
    again = true;
    Msp += 1;
    this->game_object().set_active(false);
    return;
  }
  if (!stop && circle) {
    float z = this->game_object().local_scale().z;
    circle->set_local_scale({scales, scales, z});
  }
}

template <class C, ArrowDir D, bool S>
eng::Routine ArrowQTE<C, D, S>::QTE() {
  // At speed 6 a round left unanswered lasts 1.4 + 0.75 + 0.1 = 2.25 seconds.
  co_await eng::seconds(timerspeed);
  cando = true;
  if (circleo) circleo->color = kGreen;
  co_await eng::seconds(0.75);
  cando = false;
  if (circleo) circleo->color = kRed;
  co_await eng::seconds(0.1);
  // A good press has set stop, so what fails here is a ring nobody answered.
  if (!stop) {
    ring(false, kRed);
    cando = false;
    show_arrow(2);
    release();
    fail_sound();
    if (eng::GameObject* b = button()) b->set_active(false);
    again = true;
    this->game_object().set_active(false);
  }
  co_await eng::next_frame();
}

template <class C, ArrowDir D, bool S>
eng::Routine ArrowQTE<C, D, S>::Finished() {
  // The passed arrow stays in view for half a second before everything is put back to its resting
  // look.
  co_await eng::seconds(0.5);
  show_arrow(0);
  cando = false;
  stop = false;
  ring(true, kWhite);
  scales = 1.5f;
  again = true;
  this->game_object().set_active(false);
  co_await eng::next_frame();
}

// The template bodies are in this source file, so each combination in use has to be instantiated
// here.
template class ArrowQTE<EnemyGrabbedTest, ArrowDir::Up, false>;
template class ArrowQTE<EnemyGrabbedTest, ArrowDir::Down, false>;
template class ArrowQTE<EnemyGrabbedTest, ArrowDir::Left, false>;
template class ArrowQTE<EnemyGrabbedTest, ArrowDir::Right, false>;
template class ArrowQTE<EnemyGrabbedTest1, ArrowDir::Up, false>;
template class ArrowQTE<EnemyGrabbedTest1, ArrowDir::Down, false>;
template class ArrowQTE<EnemyGrabbedTest1, ArrowDir::Left, false>;
// S is true here alone: the button sits at this object's own position even when circp is set.
template class ArrowQTE<EnemyGrabbedTest1, ArrowDir::Right, true>;

ENG_REGISTER_COMPONENT(UpArrowQTE);
ENG_REGISTER_COMPONENT(DownArrowQTE);
ENG_REGISTER_COMPONENT(LeftArrowQTE);
ENG_REGISTER_COMPONENT(RightArrowQTE);
ENG_REGISTER_COMPONENT(UpArrowQTE1);
ENG_REGISTER_COMPONENT(DownArrowQTE1);
ENG_REGISTER_COMPONENT(LeftArrowQTE1);
ENG_REGISTER_COMPONENT(RightArrowQTE1);

}  // namespace game
