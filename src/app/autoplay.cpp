#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unordered_set>
#include <vector>
#include <nlohmann/json.hpp>

#include "game/capture/arrow_qte.h"
#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "game/ui/hud.h"
#include "platform/core/engine.h"
#include "platform/core/state.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"

namespace app {

namespace {

using eng::Vec2;

constexpr double kSteerEvery = 0.05;  // seconds between glances at the heading
constexpr double kLookEvery = 0.25;   // seconds between looks over the whole view
constexpr double kMapLookEvery = 1.0;  // seconds between looks for features to remember
constexpr double kCensusEvery = 1.0;   // seconds between walks over the whole scene
constexpr float kPi = 3.14159265f;

float wrap180(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

Vec2 flat(eng::Vec3 v) { return {v.x, v.y}; }
float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool shown(const eng::Component* c) { return c && c->alive() && c->is_active_and_enabled(); }

// The kinds of thing the bot's look picks out of the scene.
bool watched_type(std::string_view t) {
  static constexpr std::string_view kTypes[] = {"Mouse", "Bun",   "Boar", "Egg",     "MatingInitiate", "SPoint",
                                                "SPoint1", "Eagle", "ER", "FH", "Text2Ws"};
  for (std::string_view k : kTypes)
    if (t == k) return true;
  return t.find("ArrowQTE") != std::string_view::npos;
}

// What the bot wants most right now.
enum class Aim { Wander, Hunt, Egg, Scent, Drink, Hide, Flee, Mate, Burrow };

const char* aim_name(Aim a) {
  switch (a) {
    case Aim::Wander: return "wander";
    case Aim::Hunt: return "hunt";
    case Aim::Egg: return "egg";
    case Aim::Scent: return "scent";
    case Aim::Drink: return "drink";
    case Aim::Hide: return "hide";
    case Aim::Flee: return "flee";
    case Aim::Mate: return "mate";
    case Aim::Burrow: return "burrow";
  }
  return "?";
}

}  // namespace

struct Autoplay::Brain {
  double skill;
  std::mt19937_64 rng;  // its own: the game's draws stay the game's
  double now = 0;       // run seconds, as the bot's clock
  double next_steer = 0, next_look = 0, next_map_look = 0, next_census = 0;
  std::vector<eng::Ref<eng::Component>> watched;  // the components of the kinds it looks for

  // ---- what it has seen of the map (features that stay where they are)
  std::vector<Vec2> water, grass, burrows;
  std::vector<Vec2> walls;  // rocks and hedges: a crawl into them stops
  std::unordered_set<const eng::GameObject*> known;

  // ---- what it sees now
  bool have_head = false;
  Vec2 head{};
  float heading = 0;  // degrees, 0 = up
  float food = 1, drink = 1, health = 1, energy = 1;
  double hurt_at = -10;  // when the health bar last went down
  bool drink_prompt = false, burrow_prompt = false, hidden = false, biting = false;
  bool in_burrow = false;
  int day = 1;
  Vec2 view_c{};
  Vec2 view_h{10, 6};  // half the view
  struct Thing {
    Vec2 p;
    const eng::GameObject* o;
    Vec2 v{};  // how it moved since the last look
  };
  std::vector<Thing> prey, threats, eggs, scents, mates;
  std::vector<Thing> threats_before;  // the last look's, to see which way each one runs
  double threats_seen_at = 0;
  // The snake itself, glanced at before every steer: where it is, where it faces, how fast.
  Vec2 glanced{};
  double glanced_at = -1;
  float speed = 0;
  double slow_since = -1;  // move held and the snake not going anywhere since
  std::vector<eng::Ref<game::ArrowPrompt>> prompts;  // those of the capture under way
  bool eagle_circling = false;

  // Targets it tried and could not reach, left alone for a while.
  struct Shunned {
    Vec2 p;
    double until;
  };
  std::vector<Shunned> shunned;
  bool is_shunned(Vec2 p) const {
    for (const Shunned& s : shunned)
      if (now < s.until && dist(s.p, p) < 2.5f) return true;
    return false;
  }
  Aim chased_aim = Aim::Wander;
  Vec2 chased{};
  double chased_since = 0;

  // ---- what it is doing
  Aim aim = Aim::Wander;
  Vec2 target{};
  bool has_target = false;
  double wander_until = 0;
  Vec2 wander_to{};
  double last_bite = -10;
  // prompts: the one being answered, and when its ring went green
  const eng::Component* prompt = nullptr;
  double green_at = -1;
  bool answered = false, late = false;
  double prompt_gone_at = -1;
  double next_prompt_look = 0;
  // burrow and night
  int burrow_phase = 0;  // 0 out, 1 pressed to go in, 2 night, 3 coming out
  double phase_at = 0;
  double day_began = 0;
  double shun_burrows_until = 0;
  // drinking
  double drink_pressed = -10;
  // stuck
  double unstick_until = 0;
  bool unstick_left = true;
  // mating
  double mate_pressed = -10;
  bool scent_on = false;
  // flight: a sprint lasts three seconds; letting go and pressing again starts a new one
  bool flee_sprint = false;
  bool pursued = false;  // a boar or fox near enough to matter
  double sprint_since = 0;
  float fled_heading = 0;
  double fled_at = -10;

  // ---- fingers on the controls
  bool move = false, left = false, right = false, sprint = false;

  // ---- the end of the run
  bool done = false;
  bool saw_strike = false, saw_ending = false, saw_death = false;
  double score_at = -1;
  std::string end_line;
  int last_noted_day = 0;

  bool trace = std::getenv("SNEK_AUTOPLAY_TRACE") != nullptr;
  double next_trace = 0;

  Brain(double s, uint64_t seed) : skill(std::clamp(s, 0.0, 1.0)), rng(seed ^ 0x5eed5eedull) {}

  double chance() { return std::uniform_real_distribution<double>(0, 1)(rng); }
  double reaction() { return 0.05 + (1 - skill) * 0.45 + chance() * 0.05; }
  // A danger that has just come up is seen after the player's reaction time, and a careless
  // player now and then misses it for a long while. At full skill it is seen at once.
  double eagle_noticed_at = -1, danger_noticed_at = -1;
  bool noticed(bool present, double& at) {
    if (!present) return at = -1, false;
    if (at < 0 && skill >= 1) at = now;
    if (at < 0) at = now + reaction() + (chance() < (1 - skill) * 0.9 ? 20 + chance() * 20 : 0);
    return now >= at;
  }

  void tick(eng::Engine& e);
  void look(eng::Engine& e);
  void take_census(eng::Engine& e);
  void glance();
  void learn_map(eng::Engine& e);
  void track_threats();
  float closing(const Thing& t) const;
  Vec2 flight_target();
  void go(Aim a, Vec2 p);
  bool want_bed();
  bool water_near(float r) const;
  bool near_any(const std::vector<Vec2>& v, Vec2 p, float r) const;
  const Vec2* cover_away_from(Vec2 threat, float within) const;
  bool in_view(Vec2 p) const {
    return std::fabs(p.x - view_c.x) <= view_h.x && std::fabs(p.y - view_c.y) <= view_h.y;
  }
  void choose_aim(eng::Engine& e);
  void answer_prompts(eng::Engine& e);
  void run_burrow(eng::Engine& e);
  void steer(eng::Engine& e);
  void drive(eng::Engine& e, const char* name, bool& held, bool want, float x = 0, float y = 1);
  void tap(eng::Engine& e, const char* name);
  void check_end(eng::Engine& e);
  const Thing* nearest(const std::vector<Thing>& v) const;
  const Vec2* nearest(const std::vector<Vec2>& v) const;
};

// ---------------------------------------------------------------- the frame

void Autoplay::Brain::tick(eng::Engine& e) {
  now = e.unscaled_time();
  if (e.scene_name() == "ending") saw_ending = true;
  if (!have_head && now >= next_look) check_end(e);  // only a scene without the snake can be the score
  if (done) return;
  if (e.scene_name() == "title") {  // the way in: the start button
    if (now >= next_look) tap(e, "start"), next_look = now + 1.0;
    return;
  }
  if (now >= next_look) {
    next_look = now + kLookEvery;
    look(e);
    if (!have_head) return;
    Aim was = aim;
    choose_aim(e);
    if (trace && (was != aim || now >= next_trace || aim == Aim::Flee)) {
      next_trace = now + 5;
      for (const Thing& t : threats)
        std::fprintf(stderr, "[bot %.1f]   threat at %.1f, closing %.1f, heading %.0f\n", now, dist(t.p, head),
                     closing(t), heading);
      std::fprintf(stderr, "[bot %.1f] %s at (%.0f,%.0f) -> (%.0f,%.0f) meters %.0f/%.0f/%.0f/%.0f prey %zu water %zu grass %zu burrows %zu%s%s%s\n",
                   now, aim_name(aim), head.x, head.y, target.x, target.y, food * 100, drink * 100,
                   health * 100, energy * 100, prey.size(), water.size(), grass.size(), burrows.size(),
                   drink_prompt ? " drink-prompt" : "", biting ? " biting" : "", hidden ? " hidden" : "");
    }
  }
  if (!have_head) return;
  answer_prompts(e);
  run_burrow(e);
  if (now >= next_steer) {
    next_steer = now + kSteerEvery;
    glance();
    steer(e);
  }
}

void Autoplay::Brain::check_end(eng::Engine& e) {
  if (e.components_of_type("Dead").empty()) return;
  if (score_at < 0) score_at = now;
  if (now - score_at < 0.5) return;
  // The score screen shows the tallies and the score once it has counted them.
  game::CoStuff* cs = game::CoStuff::cs.get();
  const char* cause = saw_strike ? "the eagle" : saw_ending ? "day 20" : saw_death ? "death" : "the score screen";
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "autoplay: day %d, score %d, ended by %s, mice %d, bunnies %d, birds %d, eggs %d, "
                "offspring %d, points %d, game time %.0f s",
                cs ? cs->Day : day, cs ? cs->score : 0, cause, cs ? cs->mouse : 0, cs ? cs->buns : 0,
                cs ? cs->bird : 0, cs ? cs->egg : 0, cs ? cs->offspring : 0, cs ? cs->Spoints : 0,
                e.unscaled_time());
  end_line = buf;
  done = true;
}

// ---------------------------------------------------------------- looking

void Autoplay::Brain::learn_map(eng::Engine& e) {
  // A player remembers where the water, the grass, the burrows and what blocks the way
  // were once seen.
  struct Group {
    const char* path;
    std::vector<Vec2>& into;
  };
  for (const Group& group : {Group{"/Water", water}, Group{"/Grass", grass}, Group{"/Burrows", burrows},
                             Group{"/Rocks", walls}, Group{"/Border", walls}}) {
    eng::GameObject* g = e.find(group.path);
    if (!g) continue;
    auto& into = group.into;
    for (eng::GameObject* c : g->children()) {
      if (known.count(c)) continue;
      Vec2 p = flat(c->position());
      if (!in_view(p)) continue;
      known.insert(c);
      into.push_back(p);
    }
  }
}

void Autoplay::Brain::look(eng::Engine& e) {
  game::SnekHead* h = game::SnekHead::sh.get();
  have_head = h && h->alive() && h->game_object().active_in_hierarchy();
  if (eng::Camera* cam = eng::Camera::main(e)) {
    view_c = cam->view_center();
    Vec2 size = cam->view_size();
    view_h = {size.x / 2, size.y / 2};
  }
  if (game::CoStuff* cs = game::CoStuff::cs.get()) day = cs->Day;  // the day banner
  // The dive is over in a moment; the snake gone from under a circling eagle was taken.
  if (!have_head) {
    saw_strike |= eagle_circling && !saw_death;
    return;
  }
  head = flat(h->game_object().position());
  heading = h->game_object().euler_angles().z;
  biting = h->biting;         // the snake is seen holding its prey
  in_burrow = h->inburrow;    // and seen down its burrow
  drink_prompt = burrow_prompt = false;
  hidden = shown(h->HiddenT.get());
  // The view crosses the map slower than this, so nothing that stays put is missed.
  if (now >= next_map_look) learn_map(e), next_map_look = now + kMapLookEvery;
  prey.clear(), threats.clear(), eggs.clear(), mates.clear(), scents.clear();
  eagle_circling = false;
  prompts.clear();
  // One walk over the scene: what is drawn in the view, the HUD's bars and prompts.
  if (now >= next_census) take_census(e), next_census = now + kCensusEvery;
  for (const eng::Ref<eng::Component>& ref : watched) {
    eng::Component* c = ref.get();
    if (!c || !c->alive() || !c->game_object().active_in_hierarchy()) continue;
    const std::string_view type = c->type_name();
    auto add = [&](std::vector<Thing>& into) {
      Vec2 p = flat(c->game_object().position());
      if (in_view(p)) into.push_back({p, &c->game_object()});
    };
    if (type == "Mouse" || type == "Bun") add(prey);
    else if (type == "Boar") add(threats);
    else if (type == "Egg") add(eggs);
    else if (type == "MatingInitiate") add(mates);
    else if (scent_on && (type == "SPoint" || type == "SPoint1")) add(scents);
    else if (type == "Eagle") eagle_circling |= shown(c);
    else if (type == "ER") saw_strike |= shown(c);  // the diving eagle
    else if (type == "FH") {
      auto* fh = static_cast<game::FH*>(c);
      auto fill = [](const eng::Ref<eng::Image>& i, float d) { return i ? i->fill_amount() : d; };
      food = fill(fh->food, food), drink = fill(fh->drink, drink);
      const float was = health;
      health = fill(fh->health, health), energy = fill(fh->energy, energy);
      if (health < was - 1e-4f) hurt_at = now;
    } else if (type == "Text2Ws") {
      auto* t = static_cast<game::Text2Ws*>(c);
      if (!shown(t)) continue;
      drink_prompt |= shown(t->drink.get());
      burrow_prompt |= shown(t->burrow.get());
    } else if (type.find("ArrowQTE") != std::string_view::npos) {  // the eight prompt kinds
      prompts.push_back(eng::Ref<game::ArrowPrompt>(static_cast<game::ArrowPrompt*>(c)));
    }
  }
  if (health <= 0.001f) saw_death = true;
  track_threats();

  if (day != last_noted_day) last_noted_day = day, day_began = now;
}

void Autoplay::Brain::glance() {
  game::SnekHead* h = game::SnekHead::sh.get();
  if (!h || !h->alive()) return;
  const Vec2 p = flat(h->game_object().position());
  if (glanced_at >= 0 && now > glanced_at) speed = dist(p, glanced) / static_cast<float>(now - glanced_at);
  glanced = head = p, glanced_at = now;
  heading = h->game_object().euler_angles().z;
}

// The same boar or fox as in the last look shows which way it runs and how fast.
void Autoplay::Brain::track_threats() {
  const float dt = static_cast<float>(now - threats_seen_at);
  for (Thing& t : threats)
    for (const Thing& b : threats_before)
      if (b.o == t.o && dt > 0) t.v = {(t.p.x - b.p.x) / dt, (t.p.y - b.p.y) / dt};
  threats_before = threats;
  threats_seen_at = now;
}

// How fast a threat comes at the snake (a charge is about 12 a second, a trot 6 at most).
float Autoplay::Brain::closing(const Thing& t) const {
  const float d = dist(t.p, head);
  if (d < 1e-3f) return 0;
  return (t.v.x * (head.x - t.p.x) + t.v.y * (head.y - t.p.y)) / d;
}

// Known cover near enough to reach, and not on the threat's side of the snake.
const Vec2* Autoplay::Brain::cover_away_from(Vec2 threat, float within) const {
  const Vec2* best = nullptr;
  const Vec2 away{head.x - threat.x, head.y - threat.y};
  const float away_len = std::hypot(away.x, away.y);
  for (const Vec2& g : grass) {
    const float d = dist(g, head);
    if (d > within || is_shunned(g) || (best && d >= dist(*best, head))) continue;
    const Vec2 to{g.x - head.x, g.y - head.y};
    const float cos_a = away_len > 1e-3f && d > 1e-3f ? (to.x * away.x + to.y * away.y) / (d * away_len) : 1;
    if (cos_a > 0.5f) best = &g;  // ahead of the run, not back toward the threat
  }
  return best;
}

bool Autoplay::Brain::near_any(const std::vector<Vec2>& v, Vec2 p, float r) const {
  for (const Vec2& q : v)
    if (dist(p, q) < r) return true;
  return false;
}

// Where to run: of sixteen headings, the one that ends furthest from every threat (where
// each will be a moment later), not into a rock or the hedge, through grass if it can
// (a boar cannot see a snake in cover), and with little turning (the snake turns slowly).
Vec2 Autoplay::Brain::flight_target() {
  Vec2 best_to = head;
  float best = -1e9f, best_a = heading;
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * 22.5f;
    const Vec2 u{-std::sin(a * kPi / 180), std::cos(a * kPi / 180)};
    auto along = [&](float s) { return Vec2{head.x + u.x * s, head.y + u.y * s}; };
    float clear = 1e9f;
    for (const Thing& t : threats) {
      // Where it will be in half a second, but never past the snake it runs at.
      const float v = std::hypot(t.v.x, t.v.y);
      const float ahead = v > 1e-3f ? std::min(0.5f, std::max(0.f, dist(t.p, head) - 1) / v) : 0;
      const Vec2 soon{t.p.x + t.v.x * ahead, t.p.y + t.v.y * ahead};
      clear = std::min(clear, dist(along(11), soon) + 0.5f * dist(along(5), soon));
    }
    // A turn takes time the chaser uses, and a run that keeps changing its mind goes in
    // circles: the heading already taken is worth keeping.
    float score = clear - std::fabs(wrap180(a - heading)) / 12;
    if (fled_at > now - 1 && std::fabs(wrap180(a - fled_heading)) < 30) score += 4;
    for (float s : {2.5f, 5.f, 7.5f, 10.f})
      if (near_any(walls, along(s), 3.2f)) {
        score -= 12;
        break;
      }
    if (near_any(grass, along(5), 3) || near_any(grass, along(10), 3)) score += 6;
    if (score > best) best = score, best_to = along(12), best_a = a;
  }
  fled_heading = best_a, fled_at = now;
  return best_to;
}

// A walk over every component of the scene costs more than all the rest of the bot: it is
// taken once a second, and the looks between go over the kinds found then.
void Autoplay::Brain::take_census(eng::Engine& e) {
  watched.clear();
  for (eng::Component* c : e.find_all<eng::Component>())
    if (watched_type(c->type_name())) watched.emplace_back(c);
}

const Autoplay::Brain::Thing* Autoplay::Brain::nearest(const std::vector<Thing>& v) const {
  const Thing* best = nullptr;
  for (const Thing& t : v)
    if (!is_shunned(t.p) && (!best || dist(t.p, head) < dist(best->p, head))) best = &t;
  return best;
}

const Vec2* Autoplay::Brain::nearest(const std::vector<Vec2>& v) const {
  const Vec2* best = nullptr;
  for (const Vec2& p : v)
    if (!is_shunned(p) && (!best || dist(p, head) < dist(*best, head))) best = &p;
  return best;
}

// ---------------------------------------------------------------- deciding

void Autoplay::Brain::go(Aim a, Vec2 p) {
  // The same kind of thing at about the same place for too long: it cannot be had.
  if (a != chased_aim || dist(p, chased) > 4) chased_aim = a, chased = p, chased_since = now;
  if (a != Aim::Wander && a != Aim::Flee && now - chased_since > 25) {
    shunned.push_back({p, now + 90});
    chased_since = now;
  }
  aim = a, target = p, has_target = true;
}

bool Autoplay::Brain::water_near(float r) const {
  const Vec2* w = nearest(water);
  return w && dist(*w, head) < r;
}

// The end of the day: a burrow when tired, hurt or the day is long. A night costs half the
// food and half the water, so the snake fills up on the way unless it is spent.
bool Autoplay::Brain::want_bed() {
  const double day_len = now - day_began;
  const bool sleepy = energy < 0.3f || day_len > 320;
  const bool hurt = health < 0.5f;
  // Every hour out is an hour for boars, foxes and the eagle: a full snake turns in early.
  const bool sated = food >= 0.8f && drink >= 0.8f && day_len > 90;
  if (!(sleepy || hurt || sated) || now <= shun_burrows_until) return false;
  const Vec2* b = nearest(burrows);
  if (!b) return false;
  const bool spent = energy < 0.12f || health < 0.25f;
  if (!spent) {
    if (drink < 0.75f && water_near(80)) return go(Aim::Drink, *nearest(water)), true;
    if (food < 0.7f) {
      if (const Thing* g = nearest(eggs)) return go(Aim::Egg, g->p), true;
      if (const Thing* p = nearest(prey)) return go(Aim::Hunt, p->p), true;
    }
  }
  go(Aim::Burrow, *b);
  return true;
}

void Autoplay::Brain::choose_aim(eng::Engine& e) {
  has_target = false;
  std::erase_if(shunned, [&](const Shunned& s) { return now >= s.until; });
  flee_sprint = pursued = false;
  if (biting || burrow_phase != 0) return;  // the capture or the burrow holds the snake
  // The nearest threat, wherever it stands (a spot given up on still has its boars).
  const Thing* threat = nullptr;
  for (const Thing& t : threats)
    if (!threat || dist(t.p, head) < dist(threat->p, head)) threat = &t;
  const float threat_d = threat ? dist(threat->p, head) : 1e9f;
  const float threat_closing = threat ? closing(*threat) : 0;
  // A boar or fox that comes on faster than it trots is charging at the snake.
  const bool charged = threat && threat_d < 16 && threat_closing > 7;
  const bool danger = noticed(threat && (threat_d < 10 || (threat_d < 16 && threat_closing > 3)),
                              danger_noticed_at);
  if (noticed(eagle_circling, eagle_noticed_at)) {
    if (hidden) return aim = Aim::Hide, void();
    if (const Vec2* g = nearest(grass)) return go(Aim::Hide, *g);
  }
  if (danger) {
    // A boar or fox does not see a snake in cover, and one on to it loses it there as soon
    // as the chase moves: in cover the snake keeps still unless it is being bitten.
    const bool bitten = now - hurt_at < 2.5;
    pursued = true;
    if (hidden && !bitten) return aim = Aim::Hide, void();
    flee_sprint = (charged && threat_d < 9) || threat_d < 4;
    // Badly hurt with a burrow at hand: down it (nothing follows, and the night heals).
    if (const Vec2* b = nearest(burrows); b && health < 0.4f && dist(*b, head) < 20 && now > shun_burrows_until)
      return go(Aim::Burrow, *b);
    if (!hidden)
      if (const Vec2* g = cover_away_from(threat->p, 15)) return go(Aim::Hide, *g);
    return go(Aim::Flee, flight_target());
  }
  if (want_bed()) return;
  if (drink < 0.45f || (drink < 0.7f && water_near(15)))
    if (const Vec2* w = nearest(water)) return go(Aim::Drink, *w);
  if (const Thing* m = nearest(mates); m && day >= 5) return go(Aim::Mate, m->p);
  if (const Thing* g = nearest(eggs); g && food < 0.9f) return go(Aim::Egg, g->p);
  if (const Thing* p = nearest(prey); p && food < 0.85f && energy > 0.15f) return go(Aim::Hunt, p->p);
  if (const Thing* s = nearest(scents)) return go(Aim::Scent, s->p);
  if (now >= wander_until || dist(head, wander_to) < 3) {
    // Somewhere not far off, leaning toward the middle of what it has seen.
    float a = static_cast<float>(chance() * 2 * kPi);
    float r = 20 + static_cast<float>(chance()) * 30;
    wander_to = {head.x + std::cos(a) * r - head.x * 0.15f, head.y + std::sin(a) * r - head.y * 0.15f};
    wander_until = now + 12;
  }
  // In the scent view the trails and their points show; the bot looks at them while roaming.
  if (!scent_on) tap(e, "scent-on"), scent_on = true;
  go(Aim::Wander, wander_to);
}

void Autoplay::Brain::answer_prompts(eng::Engine& e) {
  // The prompt on screen whose ring is showing.
  const game::ArrowPrompt* live = nullptr;
  bool green = false;
  // The burrow holds the snake the way a capture does, but shows no prompts.
  const bool capture = biting && !in_burrow && burrow_phase == 0;
  if (!capture && prompt == nullptr) return;
  // Prompts come with the capture; while it holds, the bot watches the list closely.
  if (capture && now >= next_prompt_look) {
    next_prompt_look = now + 0.05;
    prompts.clear();
    for (game::ArrowPrompt* p : e.find_all<game::ArrowPrompt>()) prompts.push_back(eng::Ref<game::ArrowPrompt>(p));
  }
  for (auto& ref : prompts) {
    game::ArrowPrompt* p = ref.get();
    if (!p || !p->game_object().active_in_hierarchy() || !p->enabled()) continue;
    eng::SpriteRenderer* ring = p->circleo.get();
    if (!ring || !ring->alive() || !ring->enabled()) continue;
    live = p;
    green = ring->color.g > 0.6f && ring->color.r < 0.5f;
    break;
  }
  if (live != prompt) {
    prompt = live;
    green_at = -1;
    answered = false;
    late = chance() < (1 - skill) * 0.6;
    if (!live) prompt_gone_at = now;
  }
  if (live && green && green_at < 0) green_at = now + reaction() + (late ? 1.2 : 0);
  if (live && green && !answered && green_at >= 0 && now >= green_at) {
    static const char* kNames[] = {"arrow-up", "arrow-down", "arrow-left", "arrow-right"};
    tap(e, kNames[static_cast<int>(live->direction())]);
    answered = true;
  }
  // Held prey with no prompt showing: the last one was passed, so the next bite eats.
  if (capture && !live && now - prompt_gone_at > 0.3 && now - last_bite > 0.6) {
    tap(e, "bite");
    last_bite = now;
  }
}

void Autoplay::Brain::run_burrow(eng::Engine& e) {
  switch (burrow_phase) {
    case 0:
      // An interact meant for water or a mate can take the snake down a burrow it was
      // crawling past: seen down one, it sees the night through like any other.
      if (in_burrow) {
        burrow_phase = 2, phase_at = now;
      } else if (aim == Aim::Burrow && burrow_prompt && !biting) {
        tap(e, "interact");
        burrow_phase = 1, phase_at = now;
      }
      break;
    case 1:  // pressed: the night begins, or the press did not take
      if (in_burrow) burrow_phase = 2, phase_at = now;
      else if (now - phase_at > 2) burrow_phase = 0;
      break;
    case 2:  // the night passes; the banner shows the next day (or did, unseen)
      if (now - phase_at > 10.5 && (day_began > phase_at || now - phase_at > 14)) {
        tap(e, "interact");
        burrow_phase = 3, phase_at = now;
      }
      break;
    case 3:  // out again: crawl away before looking for a burrow again
      if (!in_burrow || now - phase_at > 3) {
        burrow_phase = 0;
        shun_burrows_until = now + 30;
        aim = Aim::Wander;
        wander_until = 0;
      } else if (now - phase_at > 1.5) {
        tap(e, "interact");
        phase_at = now;
      }
      break;
  }
}

// ---------------------------------------------------------------- moving

void Autoplay::Brain::steer(eng::Engine& e) {
  bool want_move = has_target, want_left = false, want_right = false, want_sprint = false;
  if (biting || burrow_phase == 1 || burrow_phase == 2) want_move = false;
  if (aim == Aim::Hide && hidden) want_move = false;
  if (aim == Aim::Drink && drink_prompt) {
    want_move = false;
    if (now - drink_pressed > 1.5) tap(e, "interact"), drink_pressed = now;
  }
  if (aim == Aim::Mate && !mates.empty() && dist(head, mates.front().p) < 4) {
    want_move = false;
    if (now - mate_pressed > 2) tap(e, "interact"), mate_pressed = now;
  }
  if (want_move) {
    Vec2 to{target.x - head.x, target.y - head.y};
    const float d = std::hypot(to.x, to.y);
    float want = std::atan2(-to.x, to.y) * 180 / kPi;
    float err = wrap180(want - heading);
    want_left = err > 6, want_right = err < -6;
    if (aim == Aim::Flee) {
      // Running: never stop to turn, and sprint while one is on to the snake.
      // The last of the energy goes on a sprint only when the alternative is being bitten.
      want_sprint = flee_sprint && (energy > 0.15f || (energy > 0.05f && now - hurt_at < 3));
    } else {
      // Near a target far off the heading the snake would circle it: turn first, then go.
      if (std::fabs(err) > 70 && d < 14) want_move = false;
      // Where the snake must stop (cover, a burrow, water, a mate), it faces the spot
      // squarely and lets go early enough to coast to a halt on it: the speed runs down
      // at 10 a second, so every start carries it five units at least.
      const bool stops_there = aim == Aim::Hide || aim == Aim::Burrow || aim == Aim::Drink || aim == Aim::Mate;
      // With a boar or fox behind, only the last few units are worth a stop to turn.
      if (stops_there && d < (pursued ? 6.f : 14.f)) {
        want_left = err > 3, want_right = err < -3;
        want_move = std::fabs(err) < 12 && d > speed * speed / 20 + 0.3f;
      } else if (pursued) {
        want_move = true;
      }
      want_sprint = (aim == Aim::Hide && eagle_circling && energy > 0.3f && d > 16) ||
                    (flee_sprint && energy > 0.15f && d > 12);
    }
    if (aim == Aim::Hunt || aim == Aim::Egg) {
      // The strike lunges some six units along the heading and takes what lies within a
      // snout's width of that line; each one costs energy, so it waits for a sure line.
      const float lateral = d * std::sin(std::min(std::fabs(err), 90.f) * kPi / 180);
      if (d < 6.5f && std::fabs(err) < 45 && lateral < 0.7f && now - last_bite > 1.0)
        tap(e, "bite"), last_bite = now;
      if (d < 7) {
        want_left = err > 3, want_right = err < -3;
        want_move = d > 4.5f && std::fabs(err) < 20;
      }
    }
    // Stuck against a rock or the border: back off with a turn.
    if (want_move && speed < 1.f) {
      if (slow_since < 0) slow_since = now;
      if (now - slow_since > 1.0 && now > unstick_until)
        unstick_until = now + 1.0, unstick_left = chance() < 0.5, slow_since = -1;
    } else {
      slow_since = -1;
    }
    if (now < unstick_until) want_move = true, want_left = unstick_left, want_right = !unstick_left;
  }
  // Letting go of sprint costs energy whenever it happens, so a sprint once begun is held
  // for its three seconds; then a moment's let-go starts the next one if still needed.
  if (sprint && now - sprint_since < 3.0) want_sprint = true;
  else if (want_sprint && sprint) want_sprint = false;
  if (want_sprint && !sprint) sprint_since = now;
  drive(e, "move", move, want_move);
  drive(e, "turn-left", left, want_left);
  drive(e, "turn-right", right, want_right);
  drive(e, "sprint", sprint, want_sprint);
}

void Autoplay::Brain::drive(eng::Engine& e, const char* name, bool& held, bool want, float x, float y) {
  eng::Input& in = eng::Input::of(e);
  eng::InputControl* c = in.find_control(name);
  if (!c) return void(held = false);
  if (want) in.hold(*c, x, y);  // a hold at the same deflection changes nothing
  else if (held) in.release(*c);
  held = want;
}

void Autoplay::Brain::tap(eng::Engine& e, const char* name) {
  eng::Input& in = eng::Input::of(e);
  if (eng::InputControl* c = in.find_control(name)) in.press(*c);
}

// ---------------------------------------------------------------- the face

Autoplay::Autoplay(double skill, uint64_t seed) : brain_(std::make_unique<Brain>(skill, seed)) {}
Autoplay::~Autoplay() = default;
void Autoplay::before_frame(eng::Engine& e) { brain_->tick(e); }
bool Autoplay::finished() const { return brain_->done; }
int Autoplay::day() const { return brain_->day; }
std::string Autoplay::summary() const {
  if (!brain_->end_line.empty()) return brain_->end_line;
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "autoplay: day %d, score -, ended by the time limit, doing %s, meters %.0f/%.0f/%.0f/%.0f",
                brain_->day, aim_name(brain_->aim), brain_->food * 100, brain_->drink * 100,
                brain_->health * 100, brain_->energy * 100);
  return buf;
}
void RunWatch::after_frame(eng::Engine& e) {
  const double now = e.unscaled_time();
  if (now < next_check_ && !recheck_) return;
  game::CoStuff* cs = game::CoStuff::cs.get();
  char buf[200];
  if (!recheck_ && cs && cs->Day != day_) {
    day_ = cs->Day;
    std::snprintf(buf, sizeof buf, "soak: day %d at %.0f s, %zu objects\n", day_, now, e.object_count());
    lines_ += buf;
  }
  const bool second_look = recheck_;
  recheck_ = false;
  next_check_ = now + 1.0;
  game::SnekHead* h = game::SnekHead::sh.get();
  if (!h || h->health <= 0) return;  // after death the meters are nobody's business
  const float m[] = {h->hunger, h->thirst, h->energy, h->health};
  const char* names[] = {"hunger", "thirst", "energy", "health"};
  for (int i = 0; i < 4; ++i) {
    if (m[i] >= 0 && m[i] <= 100) continue;
    // A drain may step a meter past its end after the head has kept it in range for the
    // frame; the head brings it back in the next frame. Only a meter still out then is one.
    if (!second_look) {
      recheck_ = true;
      return;
    }
    ++faults_;
    std::snprintf(buf, sizeof buf, "soak: fault: %s is %g at %.1f s on day %d\n", names[i], m[i], now, day_);
    lines_ += buf;
  }
}

}  // namespace app
