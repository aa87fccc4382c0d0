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
constexpr float kPi = 3.14159265f;

float wrap180(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

Vec2 flat(eng::Vec3 v) { return {v.x, v.y}; }
float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool shown(const eng::Component* c) { return c && c->alive() && c->is_active_and_enabled(); }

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
  double next_steer = 0, next_look = 0;

  // ---- what it has seen of the map (features that stay where they are)
  std::vector<Vec2> water, grass, burrows;
  std::unordered_set<const eng::GameObject*> known;

  // ---- what it sees now
  bool have_head = false;
  Vec2 head{};
  float heading = 0;  // degrees, 0 = up
  float food = 1, drink = 1, health = 1, energy = 1;
  bool drink_prompt = false, burrow_prompt = false, hidden = false, biting = false;
  bool in_burrow = false;
  int day = 1;
  Vec2 view_c{};
  Vec2 view_h{10, 6};  // half the view
  struct Thing {
    Vec2 p;
    const eng::GameObject* o;
  };
  std::vector<Thing> prey, threats, eggs, scents, mates;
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
  Vec2 stuck_from{};
  double stuck_check = 0;
  double unstick_until = 0;
  bool unstick_left = true;
  // mating
  double mate_pressed = -10;
  bool scent_on = false;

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

  void tick(eng::Engine& e);
  void look(eng::Engine& e);
  void learn_map(eng::Engine& e);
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
    if (trace && (was != aim || now >= next_trace)) {
      next_trace = now + 5;
      std::fprintf(stderr, "[bot %.1f] %s at (%.0f,%.0f) -> (%.0f,%.0f) meters %.0f/%.0f/%.0f/%.0f prey %zu water %zu grass %zu burrows %zu%s%s\n",
                   now, aim_name(aim), head.x, head.y, target.x, target.y, food * 100, drink * 100,
                   health * 100, energy * 100, prey.size(), water.size(), grass.size(), burrows.size(),
                   drink_prompt ? " drink-prompt" : "", biting ? " biting" : "");
    }
  }
  if (!have_head) return;
  answer_prompts(e);
  run_burrow(e);
  if (now >= next_steer) {
    next_steer = now + kSteerEvery;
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
  // A player remembers where the water, the grass and the burrows were once seen.
  for (const char* group : {"/Water", "/Grass", "/Burrows"}) {
    eng::GameObject* g = e.find(group);
    if (!g) continue;
    auto& into = group[1] == 'W' ? water : group[1] == 'G' ? grass : burrows;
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
  if (!have_head) return;
  head = flat(h->game_object().position());
  heading = h->game_object().euler_angles().z;
  biting = h->biting;         // the snake is seen holding its prey
  in_burrow = h->inburrow;    // and seen down its burrow
  drink_prompt = burrow_prompt = false;
  hidden = shown(h->HiddenT.get());
  learn_map(e);
  prey.clear(), threats.clear(), eggs.clear(), mates.clear(), scents.clear();
  eagle_circling = false;
  prompts.clear();
  // One walk over the scene: what is drawn in the view, the HUD's bars and prompts.
  for (eng::Component* c : e.find_all<eng::Component>()) {
    if (!c->game_object().active_in_hierarchy()) continue;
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
      health = fill(fh->health, health), energy = fill(fh->energy, energy);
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

  if (day != last_noted_day) last_noted_day = day, day_began = now;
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

void Autoplay::Brain::choose_aim(eng::Engine& e) {
  has_target = false;
  auto go = [&](Aim a, Vec2 p) {
    // The same kind of thing at about the same place for too long: it cannot be had.
    if (a != chased_aim || dist(p, chased) > 4) chased_aim = a, chased = p, chased_since = now;
    if (a != Aim::Wander && now - chased_since > 25) {
      shunned.push_back({p, now + 90});
      chased_since = now;
    }
    aim = a, target = p, has_target = true;
  };
  std::erase_if(shunned, [&](const Shunned& s) { return now >= s.until; });
  if (biting || burrow_phase != 0) return;  // the capture or the burrow holds the snake
  const Thing* threat = nearest(threats);
  const float day_len = static_cast<float>(now - day_began);
  // A night in a burrow restores health, so a hurt snake goes to sleep early.
  const bool tired = energy < 0.22f || health < 0.55f || day_len > 300;
  if (eagle_circling) {
    if (hidden) return aim = Aim::Hide, void();
    if (const Vec2* g = nearest(grass)) return go(Aim::Hide, *g);
  }
  if (threat && dist(threat->p, head) < 14) {
    Vec2 away{head.x * 2 - threat->p.x, head.y * 2 - threat->p.y};
    return go(Aim::Flee, away);
  }
  if (tired && now > shun_burrows_until)
    if (const Vec2* b = nearest(burrows)) return go(Aim::Burrow, *b);
  if (drink < 0.45f)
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
  if (!biting && prompt == nullptr) return;
  // Prompts come with the capture; while it holds, the bot watches the list closely.
  if (biting && now >= next_prompt_look) {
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
  if (biting && !live && now - prompt_gone_at > 0.3 && now - last_bite > 0.6) {
    tap(e, "bite");
    last_bite = now;
  }
}

void Autoplay::Brain::run_burrow(eng::Engine& e) {
  switch (burrow_phase) {
    case 0:
      if (aim == Aim::Burrow && burrow_prompt && !biting) {
        tap(e, "interact");
        burrow_phase = 1, phase_at = now;
      }
      break;
    case 1:  // pressed: the night begins, or the press did not take
      if (in_burrow) burrow_phase = 2, phase_at = now;
      else if (now - phase_at > 2) burrow_phase = 0;
      break;
    case 2:  // the night passes; the banner shows the next day
      if (now - phase_at > 10.5 && day_began > phase_at) {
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
    float want = std::atan2(-to.x, to.y) * 180 / kPi;
    float err = wrap180(want - heading);
    want_left = err > 10, want_right = err < -10;
    // Near a target far off the heading the snake would circle it: turn first, then go.
    if (std::fabs(err) > 70 && std::hypot(to.x, to.y) < 14) want_move = false;
    want_sprint = (aim == Aim::Flee && energy > 0.05f) || (aim == Aim::Hide && eagle_circling && energy > 0.3f);
    if (aim == Aim::Hunt || aim == Aim::Egg) {
      const float d = std::hypot(to.x, to.y);
      if (d < 3.2f && std::fabs(err) < 25 && now - last_bite > 1.2) tap(e, "bite"), last_bite = now;
    }
    // Stuck against a rock or the border: back off with a turn.
    if (now >= stuck_check) {
      if (dist(head, stuck_from) < 0.8f && now > unstick_until)
        unstick_until = now + 1.0, unstick_left = chance() < 0.5;
      stuck_from = head;
      stuck_check = now + 2.5;
    }
    if (now < unstick_until) want_left = unstick_left, want_right = !unstick_left;
  }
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
