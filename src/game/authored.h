// What the rules ask of the references a scene authors, in the forms that let a reference
// the scene left empty name nothing: asking nothing to change does nothing, and nothing is
// neither active nor playing. One set for every rule, so they read alike and cannot drift.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace game {

inline bool active(const eng::Ref<eng::GameObject>& g) { return g && g->active_self(); }
inline void set_active(const eng::Ref<eng::GameObject>& g, bool on) {
  if (g) g->set_active(on);
}

// Components: a behaviour, a text, a renderer.
template <class C>
void switch_on(const eng::Ref<C>& c, bool on) {
  if (c) c->set_enabled(on);
}
template <class C>
bool is_on(const eng::Ref<C>& c) {
  return c && c->enabled();
}

// Animator parameters.
template <class A>
void set_bool(const eng::Ref<A>& a, const char* name, bool v) {
  if (a) a->SetBool(name, v);
}
template <class A>
bool get_bool(const eng::Ref<A>& a, const char* name) {
  return a && a->GetBool(name);
}

// Sound sources.
template <class S>
void play(const eng::Ref<S>& s) {
  if (s) s->Play();
}
template <class S>
bool playing(const eng::Ref<S>& s) {
  return s && s->isPlaying();
}
template <class S>
void stop(const eng::Ref<S>& s) {
  if (s) s->Stop();
}

// Entry i of an authored list, or an empty reference past either end.
template <class R>
R at(const std::vector<R>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : R{};
}

}  // namespace game
