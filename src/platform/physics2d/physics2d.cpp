#include "platform/physics2d/physics2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace eng {

ENG_REGISTER_COMPONENT(CircleCollider2D);
ENG_REGISTER_COMPONENT(BoxCollider2D);
ENG_REGISTER_COMPONENT(Rigidbody2D);

using physics2d::Aabb;
using physics2d::WorldShape;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// ---------------------------------------------------------------- colliders

Collider2D::~Collider2D() {
  if (sys_) sys_->forget(this);
}

void Collider2D::changed() {
  if (sys_ && slot_ != kNoSlot) sys_->changed(this);
}

void Collider2D::on_enable() { engine().system<Physics2D>().add(this); }

void Collider2D::on_disable() {
  if (sys_ && slot_ != kNoSlot) sys_->remove(this);
}

WorldShape Collider2D::world_shape() const {
  const GameObject& g = game_object();
  Vec3 s = g.lossy_scale();
  Vec2 c = g.transform_point(Vec3(offset.get())).xy();
  // The object's x axis laid onto the play plane: its rotation about z.
  Quat q = g.rotation();
  Vec2 axis{1.f - 2.f * (q.y * q.y + q.z * q.z), 2.f * (q.x * q.y + q.w * q.z)};
  float len2 = axis.sqr_length();
  if (!(len2 > 1e-12f))
    axis = {1, 0};
  else if (std::fabs(len2 - 1.f) > 1e-6f)
    axis = axis / std::sqrt(len2);
  return local_shape(c, axis, {std::fabs(s.x), std::fabs(s.y)});
}

Bounds2D Collider2D::bounds() const {
  Aabb b = physics2d::bounds_of(world_shape());
  return {{b.x0, b.y0}, {b.x1, b.y1}};
}

bool Collider2D::overlap_point(Vec2 p) const {
  return physics2d::overlap(world_shape(), WorldShape::circle(p, 0));
}

void Collider2D::validate(std::vector<std::string>& problems) const {
  if (!finite(offset)) problems.push_back("offset must be a finite point");
}

WorldShape CircleCollider2D::local_shape(Vec2 center, Vec2, Vec2 scale) const {
  float r = radius;
  if (!(r >= 0)) return WorldShape::circle(center, kNaN);
  return WorldShape::circle(center, r * std::max(scale.x, scale.y));
}

void CircleCollider2D::validate(std::vector<std::string>& problems) const {
  Collider2D::validate(problems);
  float r = radius;
  if (!(r >= 0) || !std::isfinite(r))
    problems.push_back("radius must be a finite number, 0 or more (got " + std::to_string(r) + ")");
}

WorldShape BoxCollider2D::local_shape(Vec2 center, Vec2 axis, Vec2 scale) const {
  Vec2 sz = size;
  if (!(sz.x >= 0) || !(sz.y >= 0)) return WorldShape::box(center, {kNaN, kNaN}, axis);
  return WorldShape::box(center, {sz.x * 0.5f * scale.x, sz.y * 0.5f * scale.y}, axis);
}

void BoxCollider2D::validate(std::vector<std::string>& problems) const {
  Collider2D::validate(problems);
  Vec2 sz = size;
  if (!(sz.x >= 0) || !(sz.y >= 0) || !finite(sz))
    problems.push_back("size must be two finite numbers, 0 or more (got [" + std::to_string(sz.x) +
                       ", " + std::to_string(sz.y) + "])");
}

void Rigidbody2D::on_enable() { engine().system<Physics2D>().body_changed(&game_object(), true); }

void Rigidbody2D::on_disable() {
  if (auto* p = engine().find_system<Physics2D>()) p->body_changed(&game_object(), false);
}

// ---------------------------------------------------------------- the system

Physics2D::Links& Physics2D::Links::operator=(Links&& o) noexcept {
  if (this == &o) return *this;
  delete[] heap_;
  n_ = std::exchange(o.n_, 0);
  cap_ = std::exchange(o.cap_, kInline);
  heap_ = std::exchange(o.heap_, nullptr);
  std::copy(o.in_, o.in_ + kInline, in_);
  return *this;
}

void Physics2D::Links::push_back(Link l) {
  if (n_ == cap_) {
    const uint32_t cap = cap_ * 2;
    Link* more = new Link[cap];
    std::copy(data(), data() + n_, more);
    delete[] heap_;
    heap_ = more;
    cap_ = cap;
  }
  data()[n_++] = l;
}

void Physics2D::Links::drop(uint32_t pair) {
  Link* d = data();
  for (uint32_t i = 0; i < n_; ++i)
    if (d[i].pair == pair) {
      d[i] = d[--n_];
      return;
    }
}

Physics2D::Physics2D(Engine& e) : engine_(e) {}

Physics2D::~Physics2D() {
  // The engine drops its systems before it frees objects: nothing may call back here.
  for (Slot& s : slots_)
    if (s.col) {
      s.col->sys_ = nullptr;
      s.col->slot_ = Collider2D::kNoSlot;
    }
  for (Leave& l : leaves_)
    if (l.other) l.other->sys_ = nullptr;
}

void Physics2D::add(Collider2D* c) {
  if (c->slot_ != Collider2D::kNoSlot) return;
  uint32_t s;
  if (!free_slots_.empty()) {
    s = free_slots_.back();
    free_slots_.pop_back();
  } else {
    s = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    hot_.emplace_back();
    memo_.emplace_back();
  }
  memo_[s].n = physics2d::Grid::Memo::kNone;
  Slot& S = slots_[s];
  S.col = c;
  S.go = &c->game_object();
  S.pairs.clear();
  hot_[s] = Hot{};
  hot_[s].body = S.go;
  hot_[s].next_on_object = S.go->watch_cookie();
  S.go->set_watch_cookie(s);
  S.go->watch_transform(true);
  c->sys_ = this;
  c->slot_ = s;
  mark_dirty(s);
}

void Physics2D::remove(Collider2D* c) {
  const uint32_t s = c->slot_;
  // Its contacts end now; the leaves wait in the queue.
  while (!slots_[s].pairs.empty()) end_pair(slots_[s].pairs.back().pair);
  Slot& S = slots_[s];
  grid_.remove(s);
  const uint32_t next = hot_[s].next_on_object;
  if (S.go->watch_cookie() == s)
    S.go->set_watch_cookie(next);
  else
    for (uint32_t x = S.go->watch_cookie(); x != kNone; x = hot_[x].next_on_object)
      if (hot_[x].next_on_object == s) {
        hot_[x].next_on_object = next;
        break;
      }
  S.go->watch_transform(false);
  S = Slot{};
  hot_[s] = Hot{};
  ++removals_;
  free_slots_.push_back(s);
  c->slot_ = Collider2D::kNoSlot;
  if (c->pending_ == 0) c->sys_ = nullptr;
}

void Physics2D::changed(Collider2D* c) {
  slots_[c->slot_].reshape = true;
  mark_dirty(c->slot_);
}

void Physics2D::forget(Collider2D* c) {
  for (Leave& l : leaves_)
    if (l.other == c) l.other = nullptr;
  c->sys_ = nullptr;
}

void Physics2D::body_changed(GameObject* go, bool added) {
  if (added) {
    uint32_t* n = bodies_.find(go);
    bodies_.put(go, n ? *n + 1 : 1);
  } else if (uint32_t* n = bodies_.find(go)) {
    if (--*n == 0) bodies_.erase(go);
  }
  mark_tree(go);
}

void Physics2D::mark_tree(GameObject* go) {
  for (uint32_t s = go->watch_cookie(); s != kNone; s = hot_[s].next_on_object) mark_dirty(s);
  for (GameObject* ch : go->children()) mark_tree(ch);
}

void Physics2D::mark_dirty(uint32_t s) {
  Hot& H = hot_[s];
  if (H.dirty) return;
  H.dirty = true;
  dirty_.push_back(s);
}

GameObject* Physics2D::body_above(GameObject* go) const {
  for (GameObject* x = go; x; x = x->parent())
    if (bodies_.find(x)) return x;
  return go;
}

// Flattened: the compiler would otherwise call out to push each mover on the list.
[[gnu::flatten]] void Physics2D::take_moves(bool queue) {
  Hot* const hot = hot_.data();  // nothing here adds a collider
  Slot* const slots = slots_.data();
  engine_.take_moved_each([&](GameObject* go) {
    // The engine's dirty flags rely on every taken object being read.
    const Vec3 pos = go->position();
    for (uint32_t s = go->watch_cookie(); s != kNone; s = hot[s].next_on_object) {
      if (!queue) {
        mark_dirty(s);
        continue;
      }
      Hot& H = hot[s];
      if (H.dirty) continue;  // brought up to date whole in the pass
      if (H.waits != pass_) {
        H.waits = pass_;
        check_.push_back(s);
      }
      // Its shape and box while the object is at hand: the pass would read it again. The
      // pass updates its grid place in its turn, since the buckets' order is what a query
      // meets; a new body too, whose contacts end in the pass's order.
      if (find_body(go) != H.body)
        H.dirty = true;
      else
        pose(s, slots[s], H, pos, go->rotation(), go->lossy_scale());
    }
  });
}

// Out of line: it is rare, and taking the moves is flattened.
[[gnu::noinline]] void Physics2D::reshape(uint32_t s, const Quat& rot, const Vec3& scale) {
  Slot& S = slots_[s];
  Hot& H = hot_[s];
  S.reshape = false;
  S.rot = rot;
  S.scale = scale;
  S.lever = (rot * Vec3::scale(scale, Vec3(S.col->offset.get()))).xy();
  H.shape = S.col->world_shape();
  S.extents = physics2d::extents_of(H.shape);
  H.trigger = S.col->isTrigger;  // a field written marks the slot for reshaping
}

void Physics2D::rebody(uint32_t s, GameObject* body) {
  // Its contacts end here, with the old ones told, and those that still count enter again
  // in this pass.
  Slot& S = slots_[s];
  while (!S.pairs.empty()) end_pair(S.pairs.back().pair);
  hot_[s].body = body;
}

// Inline: every mover is posed, and a mover mostly only moved.
[[gnu::always_inline]] inline void Physics2D::pose(uint32_t s, Slot& S, Hot& H, const Vec3& pos,
                                                   const Quat& rot, const Vec3& scale) {
  // The same sums as the whole build (transform_point), so the centre is the same to the
  // bit; rotation and scale are compared bit for bit too, and the box's extents are those
  // the whole build works out.
  if (!S.reshape && std::memcmp(&rot, &S.rot, sizeof rot) == 0 &&
      std::memcmp(&scale, &S.scale, sizeof scale) == 0)
    H.shape.center = {pos.x + S.lever.x, pos.y + S.lever.y};
  else
    reshape(s, rot, scale);
  H.box = physics2d::box_around(H.shape.center, S.extents);
}

[[gnu::always_inline]] inline void Physics2D::place(uint32_t s, Hot& H) {
  // A box the grid keeps where it was is finite: the test is needed only when it moved on.
  H.valid = grid_.update(s, H.box) || physics2d::aabb_finite(H.box);
}

[[gnu::always_inline]] inline void Physics2D::refresh(uint32_t s) {
  Slot& S = slots_[s];
  Hot& H = hot_[s];
  H.dirty = false;
  const GameObject& g = *S.go;
  pose(s, S, H, g.position(), g.rotation(), g.lossy_scale());
  // A new body means new listeners.
  GameObject* body = find_body(S.go);
  if (body != H.body) rebody(s, body);
  place(s, H);
}

void Physics2D::sync() {
  take_moves(false);
  for (uint32_t s : dirty_) {
    if (!hot_[s].dirty) continue;  // freed, or a second mention
    refresh(s);
    if (hot_[s].waits != next_pass()) {  // checked in the next pass
      hot_[s].waits = next_pass();
      check_.push_back(s);
    }
  }
  dirty_.clear();
}

bool Physics2D::seen(uint32_t s, uint32_t o) {
  // The mover's own list unless it is long: it is at hand, where the candidate's slot is
  // not (reading its length would cost a line from memory, more than a few more links of
  // a list already read). A long one against a shorter one: an area over many colliders
  // (the view) has a very long list.
  constexpr uint32_t kScanOwn = 16;
  const Links& mine = slots_[s].pairs;
  const bool from_s = mine.size() <= kScanOwn || mine.size() <= slots_[o].pairs.size();
  const uint32_t other = from_s ? o : s;
  for (const Link& l : from_s ? mine : slots_[o].pairs) {
    if (l.other == other) {
      marks_[l.pair].seen = pass_;
      return true;
    }
  }
  return false;
}

void Physics2D::make_pair(uint32_t s, uint32_t o) {
  uint32_t p;
  if (!free_pairs_.empty()) {
    p = free_pairs_.back();
    free_pairs_.pop_back();
  } else {
    p = static_cast<uint32_t>(pairs_.size());
    pairs_.emplace_back();
    marks_.emplace_back();
  }
  Pair& P = pairs_[p];
  P.a = s;
  P.b = o;
  marks_[p].seen = P.born = pass_;
  P.told[0] = P.told[1] = false;
  P.listed = false;
  P.hooks_at = UINT64_MAX;  // read when first needed
  for (int i = 0; i < 2; ++i) {
    const uint32_t x = i ? o : s;
    const Slot& S = slots_[x];
    GameObject* body = hot_[x].body;
    P.side[i] = {S.col, S.go, body != S.go ? body : nullptr};
  }
  slots_[s].pairs.push_back({p, o});
  slots_[o].pairs.push_back({p, s});
  enters_.push_back({p, marks_[p].gen});
}

void Physics2D::end_pair(uint32_t p) {
  Pair P = pairs_[p];
  if (P.listed) ++listed_ended_;
  Slot& A = slots_[P.a];
  Slot& B = slots_[P.b];
  for (int i = 0; i < 2; ++i)
    if (P.told[i]) queue_leave(P.side[1 - i].col, P.side[i].go, P.side[i].body);
  A.pairs.drop(p);
  B.pairs.drop(p);
  Pair& Q = pairs_[p];
  Q.a = Q.b = kNone;
  ++marks_[p].gen;
  free_pairs_.push_back(p);
}

void Physics2D::queue_leave(Collider2D* other, GameObject* go, GameObject* body) {
  ++other->pending_;
  leaves_.push_back({other, Ref<GameObject>(go), Ref<GameObject>(body)});
}

template <Physics2D::Call k>
[[gnu::always_inline]] inline void Physics2D::call(GameObject* t, Collider2D& other, bool known_live) {
  // Only components that override the hook are called: the rest would do nothing.
  constexpr uint8_t hook = k == Call::Enter ? kHearsEnter : k == Call::Stay ? kHearsStay : kHearsExit;
  if (!t || (!known_live && (!t->alive() || !t->active_in_hierarchy()))) return;
  if (!(t->contact_hooks() & hook)) return;
  const auto& cs = t->components();
  // Components added by a call wait for the next contact.
  const size_t n = cs.size();
  for (size_t i = 0; i < n && i < cs.size(); ++i) {
    Component* c = cs[i].get();
    if (!(c->contact_hooks() & hook) || !c->alive()) continue;
    const uint64_t before = removals_;
    if constexpr (k == Call::Enter)
      c->on_trigger_enter(other);
    else if constexpr (k == Call::Stay)
      c->on_trigger_stay(other);
    else
      c->on_trigger_exit(other);
    if (removals_ != before && (!t->alive() || !t->active_in_hierarchy())) return;
  }
}

void Physics2D::flush_leaves() {
  // A leave handler may end more contacts (destroying or switching off colliders); their
  // leaves join the queue and go out in the next round. The bound only stops handlers
  // that keep switching colliders off and on in answer to each other.
  std::vector<Leave> batch;
  for (int round = 0; round < 64 && !leaves_.empty(); ++round) {
    batch.clear();
    batch.swap(leaves_);
    for (size_t i = 0; i < batch.size(); ++i) {
      // This batch's entries stay good through its calls: collider memory is freed only
      // at the end of a frame, and forget() clears the entries still queued by then.
      Collider2D* other = batch[i].other;
      if (!other) continue;
      call<Call::Exit>(batch[i].go.get(), *other, false);
      call<Call::Exit>(batch[i].body.get(), *other, false);
      if (--other->pending_ == 0 && other->slot_ == Collider2D::kNoSlot) other->sys_ = nullptr;
    }
  }
}

template <Physics2D::Call k>
void Physics2D::hand_out(const Handout& h) {
  for (int i = 0; i < 2; ++i) {
    if (marks_[h.pair].gen != h.gen) return;  // ended by an earlier call of this batch
    hand_out_side<k>(h.pair, i);
  }
}

template <Physics2D::Call k>
void Physics2D::hand_out_side(uint32_t pair, int i) {
  Pair& P = pairs_[pair];
  // The pair stands, so both its colliders are registered: their objects (and bodies)
  // are alive and active.
  const Pair::Side self = P.side[i];
  Collider2D& other = *P.side[1 - i].col;
  if constexpr (k == Call::Enter) P.told[i] = true;
  // A stay passes over an object without the hook, known from the pair's hooks while no
  // listener has been made since they were read, without reading the object.
  const bool known = k == Call::Stay && P.hooks_at == engine_.contact_listeners_made();
  const bool go_hears = !known || (P.hooks[i][0] & kHearsStay);
  const bool body_hears = !known || (P.hooks[i][1] & kHearsStay);
  const uint64_t before = removals_;
  if (go_hears) call<k>(self.go, other, true);
  // Both objects of the side hear it, even if the contact ends during the first call.
  if (self.body && body_hears) call<k>(self.body, other, removals_ == before);
}

void Physics2D::on_contacts(Engine&) {
  pass_ = next_pass();
  // Those marked since the last pass, then the movers, each queued once.
  for (uint32_t s : dirty_) {
    Hot& H = hot_[s];
    if (H.dirty && H.waits != pass_) {  // not freed, nor a second mention
      H.waits = pass_;
      check_.push_back(s);
    }
  }
  dirty_.clear();
  take_moves(true);
  // Each checked collider is brought up to date and tested at once, while its cells are
  // fresh in the cache. A pair of two checked colliders is tested by the later of the two,
  // when both are up to date.
  constexpr size_t kAhead = 4;  // colliders between asking for the memory and using it
  // Nothing in the loop adds a collider or queues one: the lists stay where they are.
  const uint32_t* const check = check_.data();
  const size_t n = check_.size();
  Hot* const hot = hot_.data();
  physics2d::Grid::Memo* const memo = memo_.data();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const uint32_t t = check[i + kAhead];
      __builtin_prefetch(&slots_[t]);
      __builtin_prefetch(&memo[t]);
      __builtin_prefetch(&hot[t]);
      grid_.prefetch(t);  // where it was kept: mostly the same cells
    }
    const uint32_t s = check[i];
    Hot& H = hot[s];
    // A mover was posed as its move was taken; placing one again where the grid keeps it
    // changes nothing, so the few brought up to date between passes (sync) need no mark.
    if (H.dirty)
      refresh(s);
    else if (H.body)  // not freed
      place(s, H);
    H.waits = 0;
    if (!H.valid) continue;  // also a freed slot
    // Both tests inline at each of the query's call sites: the large entries' loop (an area
    // over the whole field, such as the view) meets every mover, and a call there cost as
    // much as the test.
    auto touching = [&](uint32_t o) __attribute__((always_inline)) {
      const Hot& O = hot[o];
      if (O.waits == pass_) return false;  // still to be brought up to date
      if (!(H.trigger || O.trigger) || H.body == O.body || !O.valid) return false;
      return physics2d::aabb_overlap(H.box, O.box) && physics2d::overlap(H.shape, O.shape);
    };
    // The kept query meets the candidates in an order of its own; a new pair is made at
    // once only where the order cannot show. Two or more new ones are made in the order a
    // fresh query meets them, since that order numbers them and hands out their enters.
    // Neither hands out the collider itself.
    uint32_t made = kNone;
    bool more = false;
    grid_.query_kept_others(s, H.box, memo[s], [&](uint32_t o) __attribute__((always_inline)) {
      if (!touching(o) || seen(s, o)) return;
      more = made != kNone;
      made = o;
    });
    if (more)
      grid_.query_own_others(s, H.box, memo[s], [&](uint32_t o) {
        if (touching(o) && !seen(s, o)) make_pair(s, o);
      });
    else if (made != kNone)
      make_pair(s, made);
  }
  for (uint32_t s : check_) {
    if (!slots_[s].col) continue;
    const Links& list = slots_[s].pairs;
    for (uint32_t i = 0; i < list.size();) {
      if (marks_[list[i].pair].seen == pass_)
        ++i;
      else
        end_pair(list[i].pair);  // takes it out of `list`
    }
  }
  check_.clear();

  // Hand out: leaves, enters, stays. Calls may change anything; every entry is checked
  // again before it goes out.
  flush_leaves();
  std::vector<Handout> enters;
  enters.swap(enters_);
  for (const Handout& h : enters) hand_out<Call::Enter>(h);
  hand_out_stays(enters);
  flush_leaves();
  enters.clear();
  enters_.swap(enters);  // keep the capacity
}

bool Physics2D::hears_stays(Pair& P) {
  const uint64_t now = engine_.contact_listeners_made();
  if (P.hooks_at != now) {
    P.hooks_at = now;
    for (int i = 0; i < 2; ++i) {
      P.hooks[i][0] = P.side[i].go->contact_hooks();
      P.hooks[i][1] = P.side[i].body ? P.side[i].body->contact_hooks() : 0;
    }
  }
  return ((P.hooks[0][0] | P.hooks[0][1] | P.hooks[1][0] | P.hooks[1][1]) & kHearsStay) != 0;
}

namespace {
// Whether a stay from a collider of this tag can do anything in the listener.
bool hears_stays_from(const Component& c, const std::string& tag) {
  if (!(c.contact_hooks() & kStayTagsHold)) return true;
  const auto tags = c.stay_tags();
  return tags.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end();
}
}  // namespace

void Physics2D::keep_word(StayCall& call, std::vector<StayCall>& out) {
  Component* c = call.listener;
  if (!(c->contact_hooks() & kQuietStaysHold)) return;
  const QuietStays q = c->quiet_stays();
  if (q.channel < 0 || q.channel >= Engine::kWatchChannels) return;
  uint32_t* n = calm_of_.find(c);
  if (n && *n > 1) return;
  // One already listed gives up its word, unless its pair has ended since.
  bool gave_up = false;
  if (n)
    for (std::vector<StayCall>* list : {&stays_, &out})
      for (StayCall& k : *list)
        if (k.calm && k.listener == c) {
          k.other = &other_of(k);
          k.calm = 0;
          gave_up = true;
        }
  calm_of_.put(c, gave_up ? 2 : 1);
  if (gave_up) return;
  call.calm = 1;
  call.channel = static_cast<uint32_t>(q.channel);
  call.calm_at = q.at;
}

void Physics2D::add_stay_calls(std::vector<StayCall>& out, uint32_t p, uint32_t gen) {
  Pair& P = pairs_[p];
  const size_t had = out.size();
  for (uint8_t i = 0; i < 2; ++i) {
    Collider2D* other = P.side[i ^ 1].col;
    const std::string& tag = P.side[i ^ 1].go->tag();
    bool first = true;
    // The live listeners, in the order the walk of the object's components meets them. One
    // already taken out never hears again, and its memory goes at the end of the frame.
    auto listeners_of = [&](const GameObject* t, bool body) {
      bool opens = true;
      for (const auto& u : t->components()) {
        Component* c = u.get();
        if (!(c->contact_hooks() & kHearsStay) || !c->alive()) continue;
        const bool quiet = !hears_stays_from(*c, tag);
        if (quiet && opens) continue;  // before any listed one: nothing can wake it
        StayCall call{c, {other}, gen, p, i, first, opens, body, quiet, 0, 0};
        keep_word(call, out);
        out.push_back(call);
        first = opens = false;
      }
    };
    if (P.hooks[i][0] & kHearsStay) listeners_of(P.side[i].go, false);
    if (P.side[i].body && (P.hooks[i][1] & kHearsStay)) listeners_of(P.side[i].body, true);
  }
  if (out.size() != had) P.listed = true;
}

// The calls of the pairs that stand since an earlier pass, in pair order, where a side
// listens. Gathered after the enters went out: a pair they ended has nothing more to hear,
// and a listener they added is counted. While no listener is made or taken out and no tag
// is written, a pair's calls cannot change, so the last pass's list is kept: those still standing, merged with
// the pairs the last pass made.
void Physics2D::gather_stays(const std::vector<Handout>& made) {
  const uint64_t now = engine_.contact_listeners_made();
  const uint64_t gone = engine_.contact_listeners_gone();
  const uint64_t tags = engine_.tags_written();
  auto standing = [&](uint32_t pair, uint32_t gen) {
    return marks_[pair].gen == gen;  // a pair that ended since has a new count
  };
  bool changed = true;
  if (stays_at_ != now || stays_gone_ != gone || stays_tags_ != tags) {
    stays_at_ = now;
    stays_gone_ = gone;
    stays_tags_ = tags;
    stays_.clear();
    calm_of_.clear();
    swept_at_ = listed_ended_;
    for (uint32_t p = 0; p < pairs_.size(); ++p) {
      Pair& P = pairs_[p];
      if (P.a != kNone && P.born != pass_ && hears_stays(P)) add_stay_calls(stays_, p, marks_[p].gen);
    }
  } else {
    fresh_made_.clear();
    for (const Handout& h : made_before_)
      if (standing(h.pair, h.gen) && hears_stays(pairs_[h.pair])) fresh_made_.push_back(h);
    auto by_pair = [](const Handout& a, const Handout& b) { return a.pair < b.pair; };
    std::sort(fresh_made_.begin(), fresh_made_.end(), by_pair);
    // Only a listed pair that ended can have left a call behind.
    changed = swept_at_ != listed_ended_;
    if (changed)
      std::erase_if(stays_, [&](const StayCall& c) { return !standing(c.pair, c.gen); });
    swept_at_ = listed_ended_;
    // Merged in place from the back: the list is written only from the first new pair on.
    fresh_.clear();
    for (const Handout& h : fresh_made_) add_stay_calls(fresh_, h.pair, h.gen);
    changed = changed || !fresh_.empty();
    size_t i = stays_.size(), j = fresh_.size(), w = i + j;
    stays_.resize(w);
    while (j > 0)
      stays_[--w] = i > 0 && stays_[i - 1].pair > fresh_[j - 1].pair ? stays_[--i] : fresh_[--j];
  }
  made_before_.assign(made.begin(), made.end());
  // Worth it only where most calls might be passed over: those of listeners that keep a word.
  if (changed || !loud_kept_) {
    if (calm_of_.size() * 2 >= stays_.size())
      index_loud();
    else
      loud_kept_ = false;
  }
}

void Physics2D::index_loud() {
  for (int ch = 0; ch < Engine::kWatchChannels; ++ch) calm_counts_[ch] = engine_.watched_changes(ch);
  loud_.clear();
  const size_t n = stays_.size();
  for (size_t k = 0; k < n; ++k) {
    const StayCall& c = stays_[k];
    // Alone on its side, its pass over leaves nothing for the calls after it to read.
    const bool alone =
        c.first && (k + 1 == n || stays_[k + 1].pair != c.pair || stays_[k + 1].side != c.side);
    if (!(alone && c.calm && c.calm_at == calm_counts_[c.channel]))
      loud_.push_back(static_cast<uint32_t>(k));
  }
  loud_.push_back(static_cast<uint32_t>(n));  // so that the hand-out's search needs no bound
  // Kept, but of no use where it would pass over fewer calls than it looks at.
  if (loud_.size() - 1 > n / 2) loud_.clear();
  loud_kept_ = true;
}

namespace {
bool can_hear(const GameObject& g) { return g.alive() && g.active_in_hierarchy(); }
}  // namespace

// As the walk of the object's components calls each listener: one taken out is passed over,
// and once a call has taken something out, the rest of the object hears only while it
// still can.
[[gnu::always_inline]] inline bool Physics2D::stay_call(const StayCall& c) {
  Component* l = c.listener;
  if (!l->alive()) return true;
  const GameObject& t = l->game_object();
  const uint64_t before = removals_;
  l->on_trigger_stay(other_of(c));
  return removals_ == before || can_hear(t);
}

bool Physics2D::pair_still_stands(const std::vector<StayCall>& stays, size_t& k,
                                  uint64_t& before) const {
  const StayCall& c = stays[k];
  if (!c.first) return true;
  if (marks_[c.pair].gen != c.gen) {
    const uint32_t pair = c.pair;
    while (k < stays.size() && stays[k].pair == pair) ++k;
    return false;
  }
  before = removals_;
  return true;
}

void Physics2D::hand_out_stays(const std::vector<Handout>& made) {
  gather_stays(made);
  std::vector<StayCall> stays;
  stays.swap(stays_);
  std::vector<uint32_t> loud;
  loud.swap(loud_);
  // While every count stands where the places were listed, only the calls at those places
  // can do anything; once a call moves a count, every call after it is looked at.
  bool fast = loud_kept_ && !loud.empty() && counts_stand();
  loud_kept_ = false;
  bool settled = false;
  const uint32_t* at = loud.data();  // the next place to look at, while fast
  const uint64_t kept_at = stays_at_;
  const uint32_t pass_at = pass_;
  stays_at_ = UINT64_MAX;  // taken out: a pass run from inside a call builds its own
  const uint64_t listeners = engine_.contact_listeners_made();
  const uint64_t tags = engine_.tags_written();
  const int64_t frame = engine_.frame();
  // Whether the list no longer tells who hears what: a listener made, or a tag written.
  auto retold = [&] {
    return engine_.contact_listeners_made() != listeners || engine_.tags_written() != tags;
  };
  uint32_t next = kNone;  // from this pair on, every standing pair is looked at again
  const size_t n = stays.size();
  uint64_t before = removals_;
  bool hears = true;  // the object of the call is still alive and active
  for (size_t k = 0; k < n;) {
    if (fast) {
      while (*at < k) ++at;
      if ((k = *at) == n) break;
    }
    if (!pair_still_stands(stays, k, before)) continue;
    StayCall& c = stays[k];
    // Both objects of the side hear it, even if the contact ends during the first call.
    if (c.opens) hears = !c.body || removals_ == before || can_hear(*stay_target(c));
    ++k;
    // Passed over, nothing has changed since the last call.
    if (!hears || c.quiet || calm_now(c)) continue;
    hears = stay_call(c);
    fast = fast && counts_stand();
    const bool stepped = engine_.frame() != frame;
    // A frame stepped inside the call has made its own list, and the rest of this one is
    // walked whole.
    if (c.calm && !stepped && c.listener->alive()) {
      c.calm_at = c.listener->quiet_stays().at;
      // Settled: it may be passed over from now on.
      settled = settled || c.calm_at == engine_.watched_changes(static_cast<int>(c.channel));
    }
    if (!stepped && !retold()) continue;
    // The rest of this object's walk: it counted its components before the call, so a
    // listener made since does not hear it; a quiet one does once a tag written since has
    // given it cause. A frame stepped inside the call may have freed those taken out: then
    // only those still in its list hear.
    const GameObject* t = stepped ? stay_target(c) : nullptr;
    auto kept = [&](const Component* l) {
      const auto& cs = t->components();
      return std::any_of(cs.begin(), cs.end(), [&](const auto& u) { return u.get() == l; });
    };
    for (; k < n && stays[k].pair == c.pair && stays[k].side == c.side && !stays[k].opens; ++k) {
      const StayCall& d = stays[k];
      if (!hears || (stepped && !kept(d.listener))) continue;
      if (d.quiet && (engine_.tags_written() == tags ||
                      !hears_stays_from(*d.listener, other_of(d).game_object().tag())))
        continue;
      hears = stay_call(d);
    }
    next = retold() ? after_listener_made(c, before) : hand_out_stays_whole(stays, k, before, retold);
    break;
  }
  for (uint32_t p = next; p < pairs_.size(); ++p) {
    Pair& P = pairs_[p];
    if (P.a != kNone && P.born != pass_ && hears_stays(P)) hand_out<Call::Stay>({p, marks_[p].gen});
  }
  stays_.swap(stays);
  loud_.swap(loud);
  // Still good only if no call moved a count where the places are used (nor ran a pass of
  // its own); listed again when a listener has settled since.
  loud_kept_ = (fast || loud_.empty()) && !settled && pass_ == pass_at;
  // After a pass run from inside a call, the list and the pairs made are that pass's.
  stays_at_ = pass_ == pass_at ? kept_at : UINT64_MAX;
}

uint32_t Physics2D::after_listener_made(const StayCall& c, uint64_t before) {
  const Pair& P = pairs_[c.pair];
  const Pair::Side& self = P.side[c.side];
  if (!c.body && self.body && (P.hooks[c.side][1] & kHearsStay))
    call<Call::Stay>(self.body, other_of(c), removals_ == before);
  if (c.side == 0 && marks_[c.pair].gen == c.gen) hand_out_side<Call::Stay>(c.pair, 1);
  return c.pair + 1;
}

template <class Retold>
uint32_t Physics2D::hand_out_stays_whole(const std::vector<StayCall>& stays, size_t k,
                                         uint64_t before, const Retold& retold) {
  const size_t n = stays.size();
  while (k < n) {
    if (!pair_still_stands(stays, k, before)) continue;
    const StayCall& c = stays[k];
    call<Call::Stay>(stay_target(c), other_of(c), !c.body || removals_ == before);
    for (++k; k < n && stays[k].pair == c.pair && stays[k].side == c.side && !stays[k].opens;) ++k;
    if (retold()) return after_listener_made(c, before);
  }
  return kNone;
}

void Physics2D::on_late(Engine&) { flush_leaves(); }

bool Physics2D::touching(const Collider2D& a, const Collider2D& b) const {
  if (a.sys_ != this || b.sys_ != this || a.slot_ == Collider2D::kNoSlot ||
      b.slot_ == Collider2D::kNoSlot)
    return false;
  for (const Link& l : slots_[a.slot_].pairs)
    if (l.other == b.slot_) return true;
  return false;
}

std::vector<Collider2D*> Physics2D::overlap_circle(Vec2 center, float radius) {
  std::vector<Collider2D*> out;
  if (!(radius >= 0)) return out;
  sync();
  WorldShape q = WorldShape::circle(center, radius);
  grid_.query(physics2d::bounds_of(q), [&](uint32_t s) {
    if (hot_[s].valid && physics2d::overlap(hot_[s].shape, q)) out.push_back(slots_[s].col);
  });
  return out;
}

std::vector<Collider2D*> Physics2D::overlap_point(Vec2 p) { return overlap_circle(p, 0); }

}  // namespace eng
