// Animators: bool parameters, authored clips played while a bool is set, and the undo
// when it clears.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/core/state.h"
#include "platform/render/sprite_renderer.h"

using eng::Animator;
using eng::Color;
using eng::Engine;
using eng::GameObject;
using eng::Json;
using eng::Vec2;
using eng::Vec3;

// Fields of every kind a clip can address.
class AnimProbe : public eng::Component {
  ENG_COMPONENT(AnimProbe)
 public:
  // The starting values here are the rest state that the tests expect back after an undo.
  float f = 0;
  double d = 0;
  Vec2 v2;
  Vec3 v3;
  Color color;
  int order = 0;
  std::string label = "rest";
  // A reference, which a clip may not animate; one of the load error cases relies on it.
  eng::Ref<GameObject> target;
  template <class V>
  void fields(V& v) {
    // The names given here are the ones a track's "field" is matched against. A field left out
    // could not be animated and would be a load error.
    v("f", f);
    v("d", d);
    v("v2", v2);
    v("v3", v3);
    v("color", color);
    v("order", order);
    v("label", label);
    v("target", target);
  }
};
ENG_REGISTER_COMPONENT(AnimProbe);

// Stands in for a collider: what matters is that its enable and disable hooks run.
class AnimSwitch : public eng::Component {
  ENG_COMPONENT(AnimSwitch)
 public:
  // Counted so that a test can tell a hook that ran once for a strike from one that ran on each
  // frame.
  int enables = 0, disables = 0;
  void on_enable() override { ++enables; }
  void on_disable() override { ++disables; }
};
ENG_REGISTER_COMPONENT(AnimSwitch);

namespace {

// Clips start at time 0 on the first frame that sees their bool, so n frames bring them to (n - 1)
// * 0.05 s.
constexpr float kFrame = 0.05f;

// A head with an animator and a probe, and a child "Bite" with a switch and a probe.
Json head_scene(const Json& clips, const Json& head_extra = Json::object()) {
  // The head rests at values that no key uses, with a z of 7 and a scale of 2, so a component left
  // alone or put back can be told from one written by a clip.
  Json anim = {{"type", "Animator"}, {"clips", clips}};
  Json head = {
      {"name", "Head"},
      {"position", {5, 6, 7}},
      {"rotation", 10},
      {"scale", {2, 2, 1}},
      {"components", Json::array({anim, Json{{"type", "AnimProbe"}}})},
      {"children", Json::array({Json{
                       {"name", "Bite"},
                       {"components", Json::array({Json{{"type", "AnimSwitch"}, {"enabled", false}},
                                                   Json{{"type", "AnimProbe"}}})}}})}};
  // Replaces whole entries. Passing "components" therefore drops the default animator and probe,
  // and does not add to them.
  for (auto& [k, v] : head_extra.items()) head[k] = v;
  return Json{{"objects", Json::array({head})}};
}

struct Anim : ::testing::Test {
  Engine e;
  Animator* anim = nullptr;
  AnimProbe* probe = nullptr;
  GameObject* head = nullptr;
  GameObject* bite = nullptr;
  // May be called several times in a test. All the pointers are fetched again, since those from an
  // earlier load belong to the scene that was replaced.
  void load(const Json& clips) {
    e.load_scene_json("t", head_scene(clips));
    head = e.find("/Head");
    bite = e.find("/Head/Bite");
    anim = head->get_component<Animator>();
    probe = head->get_component<AnimProbe>();
  }
  void steps(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) e.step(dt);
  }
};

// For values that were interpolated. Values that an undo puts back are compared exactly instead.
bool near(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
         std::fabs(a.z - b.z) < 1e-4f;
}

TEST_F(Anim, BoolPulseUndoesEveryTrack) {
  load(Json::parse(R"([{"name": "squeeze", "bool": "move1", "length": 0.4, "tracks": [
      {"path": "", "property": "position", "keys": [[0, [1, 2]], [0.2, [3, 4]]]},
      {"path": "", "property": "scale", "keys": [[0, 1], [0.2, 1.5]]},
      {"path": "", "property": "rotation", "keys": [[0, 0], [0.2, 90]]},
      {"path": "", "component": "AnimProbe", "field": "label", "keys": [[0, "a"], [0.1, "b"]]},
      {"path": "", "component": "AnimProbe", "field": "order", "keys": [[0, 3], [0.2, 9]]},
      {"path": "Bite", "property": "active", "keys": [[0, false]]}]}])"));
  // Kept as the quaternion itself: going through Euler angles and back could change the last bits,
  // and the undo is checked for equality.
  const eng::Quat rest_rot = head->local_rotation();
  steps(2);
  EXPECT_EQ(head->local_position(), Vec3(5, 6, 7)) << "nothing plays before the bool is set";

  anim->SetBool("move1", true);
  steps(1);  // the clip starts at time 0
  EXPECT_TRUE(near(head->local_position(), {1, 2, 7})) << "[x, y] keys keep z";
  EXPECT_EQ(probe->label, "a");
  EXPECT_FALSE(bite->active_self());
  steps(2);  // 0.1 s in
  // Half way between the keys at 0 and 0.2 s: (1, 2) and (3, 4) give (2, 3), and the z of 7 stays.
  EXPECT_TRUE(near(head->local_position(), {2, 3, 7}));
  // A scale key with a single number applies to x and y: 1.25 is half way from 1 to 1.5. z keeps
  // its own 1.
  EXPECT_TRUE(near(head->local_scale(), {1.25f, 1.25f, 1}));
  EXPECT_NEAR(head->local_euler_angles().z, 45, 1e-3);
  EXPECT_EQ(probe->label, "b");
  EXPECT_EQ(probe->order, 3) << "whole numbers step, they do not interpolate";
  steps(10);  // past the length: a once clip holds its last values
  EXPECT_TRUE(near(head->local_position(), {3, 4, 7}));
  EXPECT_EQ(probe->order, 9);
  // A clip that does not loop still counts as playing after its end, because it goes on holding
  // its values until the bool clears.
  EXPECT_TRUE(anim->clip_playing("squeeze"));

  anim->SetBool("move1", false);
  steps(1);
  EXPECT_FALSE(anim->clip_playing("squeeze"));
  // One frame after the bool clears, all six tracks are back at what was recorded when the clip
  // started, not at the first keys.
  EXPECT_EQ(head->local_position(), Vec3(5, 6, 7));
  EXPECT_EQ(head->local_scale(), Vec3(2, 2, 1));
  EXPECT_EQ(head->local_rotation(), rest_rot) << "the rotation comes back exactly";
  EXPECT_EQ(probe->label, "rest");
  EXPECT_EQ(probe->order, 0);
  EXPECT_TRUE(bite->active_self());

  // A second pulse records afresh: a value changed by game code in between is what the
  // next undo returns to.
  probe->label = "changed";
  anim->SetBool("move1", true);
  steps(3);
  anim->SetBool("move1", false);
  steps(1);
  EXPECT_EQ(probe->label, "changed");
}

// A light that darkens and lifts on a short pulse of its bool.
TEST_F(Anim, TriggerClipPlaysItsWholeLengthOnAPulseAndOnlyOncePerPulse) {
  load(Json::parse(R"([{"name": "night", "bool": "Change", "trigger": true, "length": 1,
      "tracks": [{"path": "", "component": "AnimProbe", "field": "f",
                  "keys": [[0, 0], [0.5, 1], [1, 0.5]]}]}])"));
  anim->SetBool("Change", true);
  steps(1);
  anim->SetBool("Change", false);  // the pulse is over long before the clip
  steps(5);                        // 0.25 s in
  // The clip runs on without its bool: 0.25 s is half way to the key at 0.5 s, which gives 0.5.
  EXPECT_NEAR(probe->f, 0.5f, 1e-4);
  EXPECT_TRUE(anim->clip_playing("night"));
  // Brings the clip to 1.05 s, past its length of 1. A trigger clip ends and undoes itself there,
  // where an ordinary one would hold its last values.
  steps(16);  // past its length: undone
  EXPECT_FALSE(anim->clip_playing("night"));
  EXPECT_EQ(probe->f, 0);

  // A bool left set plays it once, not again and again.
  anim->SetBool("Change", true);
  // 1.5 s with the bool still set, half a length more than one play needs.
  steps(30);
  EXPECT_FALSE(anim->clip_playing("night"));
  anim->SetBool("Change", false);
  // The animator has to see the bool clear on some frame. Clearing and setting it again between
  // two frames would not show as a new pulse.
  steps(1);
  anim->SetBool("Change", true);
  steps(2);
  EXPECT_TRUE(anim->clip_playing("night")) << "seen false, then true again: a new pulse";
}

TEST(AnimSprites, SpriteSwapAndFadeOnASpriteRenderer) {
  Engine e;
  e.load_scene_json("t", Json::parse(R"({"objects": [{"name": "Banner", "components": [
      {"type": "SpriteRenderer", "sprite": "day_banner", "color": [1, 1, 1, 1]},
      {"type": "Animator", "clips": [{"name": "change", "bool": "change", "tracks": [
        {"path": "", "component": "SpriteRenderer", "field": "sprite",
         "keys": [[0, "night_banner"], [0.5, "day_banner"]]},
        {"path": "", "component": "SpriteRenderer", "field": "color",
         "keys": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}]}]}]}]})"));
  auto* sr = e.find("/Banner")->get_component<eng::SpriteRenderer>();
  auto* a = e.find("/Banner")->get_component<Animator>();
  a->SetBool("change", true);
  // The first step shows time 0, the second 0.25 s and the third 0.5 s. The alpha falls from 1 to
  // 0 over one second, giving 0.75 and then 0.5, and the sprite changes exactly on its key at 0.5
  // s.
  e.step(0.25f);
  EXPECT_EQ(sr->sprite.name, "night_banner");
  e.step(0.25f);
  EXPECT_EQ(sr->sprite.name, "night_banner");
  EXPECT_NEAR(sr->color.a, 0.75f, 1e-5);
  e.step(0.25f);
  EXPECT_EQ(sr->sprite.name, "day_banner");
  EXPECT_NEAR(sr->color.a, 0.5f, 1e-5);
  a->SetBool("change", false);
  e.step(0.25f);
  EXPECT_EQ(sr->sprite.name, "day_banner");
  // The authored colour, all ones, equals a default Color.
  EXPECT_EQ(sr->color, Color{});

  // A sprite name the renderer refuses is a load error of the clip.
  Engine e2;
  EXPECT_THROW(e2.load_scene_json("t", Json::parse(R"({"objects": [{"name": "B", "components": [
      {"type": "Animator", "clips": [{"tracks": [{"component": "SpriteRenderer",
        "field": "sprite", "keys": [[0, "../secret"]]}]}]}]}]})")),
               eng::SceneError);
}

TEST_F(Anim, StrikeSwitchesTheBiteAreaOnOnlyWhileTheBoolIsSet) {
  load(Json::parse(R"([{"name": "strike", "bool": "Bite", "tracks": [
      {"path": "Bite", "component": "AnimSwitch", "field": "enabled", "keys": [[0, true]]}]}])"));
  auto* sw = bite->get_component<AnimSwitch>();
  steps(3);
  ASSERT_FALSE(sw->enabled());
  ASSERT_EQ(sw->enables, 0);

  // Two strikes, so that the second also shows that the undo of the first left the switch ready to
  // be enabled again.
  for (int strike = 1; strike <= 2; ++strike) {
    SCOPED_TRACE(strike);
    anim->SetBool("Bite", true);
    steps(1);
    EXPECT_TRUE(sw->enabled()) << "live from the frame the strike is seen";
    EXPECT_TRUE(sw->is_active_and_enabled());
    steps(16);  // 0.8 s: the strike lasts as long as the bool, not the clip
    EXPECT_TRUE(sw->enabled());
    anim->SetBool("Bite", false);
    steps(1);
    EXPECT_FALSE(sw->enabled());
    EXPECT_EQ(sw->enables, strike) << "its enable hook ran once per strike";
    EXPECT_EQ(sw->disables, strike);
  }
}

TEST_F(Anim, ColourFadeInterpolates) {
  load(Json::parse(R"([{"name": "night", "bool": "Change", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "color",
       "keys": [[0, [1, 1, 1, 1]], [1, "#000080ff"], [2, [0, 0, 0, 0]]]},
      {"path": "Bite", "component": "AnimProbe", "field": "color", "step": true,
       "keys": [[0, [1, 0, 0]], [1, [0, 1, 0]]]}]}])"));
  // The child's track is marked "step", so its colour jumps at 1 s while the head's blends. Its
  // keys have three components, and the alpha is then 1.
  auto* child = bite->get_component<AnimProbe>();
  anim->SetBool("Change", true);
  struct Row {
    int frames;  // frames of 0.25 s stepped before the look
    Color head, child;
  };
  // The blue of the hex key "#000080ff": 0x80 is 128 of 255.
  const float b = 128.f / 255.f;
  // The frames add up over the rows to 1, 2, 3, 5, 7 and 11, which puts the looks at 0, 0.25, 0.5,
  // 1, 1.5 and 2.5 s. At 1.5 s the head is half way from (0, 0, b, 1) to all zeros, hence 0.5 * b
  // and an alpha of 0.5.
  const Row rows[] = {
      {1, {1, 1, 1, 1}, {1, 0, 0, 1}},                          // start: the first key
      {1, {0.75f, 0.75f, 0.75f + 0.25f * b, 1}, {1, 0, 0, 1}},  // 0.25 s
      {1, {0.5f, 0.5f, 0.5f + 0.5f * b, 1}, {1, 0, 0, 1}},      // 0.5 s
      {2, {0, 0, b, 1}, {0, 1, 0, 1}},                          // 1 s: the hex key
      {2, {0, 0, 0.5f * b, 0.5f}, {0, 1, 0, 1}},                // 1.5 s
      {4, {0, 0, 0, 0}, {0, 1, 0, 1}},                          // held after the end
  };
  int t = 0;
  for (const Row& r : rows) {
    steps(r.frames, 0.25f);
    t += r.frames;
    SCOPED_TRACE(testing::Message() << "frame " << t);
    const Color& c = probe->color;
    EXPECT_NEAR(c.r, r.head.r, 1e-5);
    EXPECT_NEAR(c.g, r.head.g, 1e-5);
    EXPECT_NEAR(c.b, r.head.b, 1e-5);
    EXPECT_NEAR(c.a, r.head.a, 1e-5);
    EXPECT_EQ(child->color, r.child) << "a stepped colour holds each key";
  }
  anim->SetBool("Change", false);
  steps(1);
  EXPECT_EQ(probe->color, Color{});
  EXPECT_EQ(child->color, Color{});
}

TEST_F(Anim, LoopsWrapAndNumbersOfEveryKindInterpolate) {
  load(Json::parse(R"([{"name": "walk", "bool": "IsMoving", "loop": true, "length": 1, "tracks": [
      {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 0], [1, 1]]},
      {"path": "", "component": "AnimProbe", "field": "d", "keys": [[0, 0], [1, 10]]},
      {"path": "", "component": "AnimProbe", "field": "v2", "keys": [[0, [0, 0]], [1, [2, 4]]]},
      {"path": "", "component": "AnimProbe", "field": "v3", "keys": [[0, [0, 0, 0]], [1, [1, 1, 1]]]},
      {"path": "", "component": "AnimProbe", "field": "label",
       "keys": [[0, "left"], [0.5, "right"]]}]}])"));
  anim->SetBool("IsMoving", true);
  struct Row {
    int frames;
    float at;  // expected position in the loop
    const char* label;
  };
  // The clip's time runs to 0, 0.75, 1.25 and 1.75 s, which the length of 1 wraps to 0, 0.75, 0.25
  // and 0.75. The label turns to "right" at 0.5, so it has to go back to "left" in the third row.
  const Row rows[] = {{1, 0, "left"}, {3, 0.75f, "right"}, {2, 0.25f, "left"}, {2, 0.75f, "right"}};
  for (const Row& r : rows) {
    steps(r.frames, 0.25f);
    SCOPED_TRACE(r.at);
    EXPECT_NEAR(probe->f, r.at, 1e-5);
    EXPECT_NEAR(probe->d, 10 * r.at, 1e-4);
    EXPECT_NEAR(probe->v2.y, 4 * r.at, 1e-5);
    EXPECT_NEAR(probe->v3.z, r.at, 1e-5);
    EXPECT_EQ(probe->label, r.label) << "a stepped track follows the wrap back to its first key";
  }
}

// A short track's keys are copied into its play record when the clip starts and a long
// one's are read from the clip: both must give the same values to the bit. The tracks on
// the Bite child share the head's first keys and have more after them.
TEST_F(Anim, ShortAndLongTracksSampleAlike) {
  load(Json::parse(R"([{"name": "walk", "bool": "IsMoving", "loop": true, "length": 4, "tracks": [
      {"path": "", "component": "AnimProbe", "field": "v2",
       "keys": [[0, [0.3, 1]], [0.45, [2.7, -1.1]], [1, [0.1, 0.2]]]},
      {"path": "Bite", "component": "AnimProbe", "field": "v2",
       "keys": [[0, [0.3, 1]], [0.45, [2.7, -1.1]], [1, [0.1, 0.2]], [2, [5, 5]], [3, [6, 6]]]},
      {"path": "", "component": "AnimProbe", "field": "color",
       "keys": [[0, [0.1, 0.2, 0.3, 0.4]], [1, [0.9, 0.7, 0.5, 0.3]]]},
      {"path": "Bite", "component": "AnimProbe", "field": "color",
       "keys": [[0, [0.1, 0.2, 0.3, 0.4]], [1, [0.9, 0.7, 0.5, 0.3]], [2, [1, 1, 1, 1]]]},
      {"path": "", "component": "AnimProbe", "field": "label",
       "keys": [[0, "a"], [0.3, "b"], [0.7, "c"]]},
      {"path": "Bite", "component": "AnimProbe", "field": "label",
       "keys": [[0, "a"], [0.3, "b"], [0.7, "c"], [1.1, "d"], [1.2, "e"], [1.3, "f"],
                [1.4, "g"], [1.5, "h"], [1.6, "i"], [1.7, "j"], [1.8, "k"]]}]}])"));
  auto* other = bite->get_component<AnimProbe>();
  anim->SetBool("IsMoving", true);
  // Compares the bytes, which is stricter than ==: that would accept 0 and -0 as the same value.
  auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const float dt = 0.037f;
  // Stops before 1 s, because after that the longer tracks reach keys the short ones do not have.
  // That makes 27 frames, the last at 26 * 0.037 = 0.962 s.
  for (int i = 0; (i + 1) * dt < 1; ++i) {
    steps(1, dt);
    SCOPED_TRACE(i);
    EXPECT_TRUE(bits(probe->v2, other->v2));
    EXPECT_TRUE(bits(probe->color, other->color));
    EXPECT_EQ(probe->label, other->label);
  }
  // Shows that the run went past the key at 0.7 s, so the comparisons did cover all three shared
  // labels.
  EXPECT_EQ(probe->label, "c");
}

// Over hundreds of periods with a frame time that never divides the length, the stepped
// tracks of a loop change on exactly the frames the remainder of the clip's time says, even
// though a frame between two keys writes nothing and the remainder is not divided out anew.
TEST_F(Anim, LongLoopsStepOnTheFramesTheirKeysFall) {
  load(Json::parse(R"([{"name": "walk", "bool": "IsMoving", "loop": true, "length": 0.3,
      "tracks": [
      {"path": "", "component": "AnimProbe", "field": "label",
       "keys": [[0, "a"], [0.1, "b"], [0.2, "c"]]},
      {"path": "", "component": "AnimProbe", "field": "order", "keys": [[0, 1], [0.15, 2]]}]}])"));
  anim->SetBool("IsMoving", true);
  const float dt = 0.0173f;
  // The float 0.3f widened to double, not the double 0.3. The two differ slightly, and over
  // hundreds of periods the difference would move the expected frames.
  const double length = 0.3f;
  double t = 0;
  int wrong = 0;
  // 6000 frames of 0.0173 s are about 104 s, or some 346 periods of the clip.
  for (int frame = 0; frame < 6000; ++frame) {
    if (frame > 0) t += dt;  // the first frame starts the clip at time 0
    steps(1, dt);
    const double at = std::fmod(t, length);
    // The expected values are worked out with a full division of the summed time on each frame, as
    // the plain reference for the animator's shorter way. A key counts from the very moment it
    // falls, hence >=.
    const char* label = at >= 0.2f ? "c" : at >= 0.1f ? "b" : "a";
    const int order = at >= 0.15f ? 2 : 1;
    if (probe->label != label || probe->order != order) {
      ADD_FAILURE() << "frame " << frame << " at " << at << ": " << probe->label << " "
                    << probe->order;
      // Five reports are enough: once the phase has slipped, thousands of frames could fail alike.
      if (++wrong == 5) break;
    }
  }
}

TEST_F(Anim, AKeptParameterSlotFollowsTheListWhenItChanges) {
  load(Json::array());
  // Remembers where a name was found in the list of bools, so that later calls can go straight
  // there. The tests here make that place stale and expect the name to be checked before it is
  // used.
  eng::AnimParamSlot slot;
  anim->SetBool("IsMoving", true, slot);
  EXPECT_TRUE(anim->GetBool("IsMoving"));
  // A new list puts another name where the slot points.
  anim->bools.items = {{"Peck", true}, {"IsMoving", true}};
  // The slot still points at the first place, now held by "Peck"; "IsMoving" has moved to the
  // second, and that is the one to be cleared.
  anim->SetBool("IsMoving", false, slot);
  EXPECT_TRUE(anim->GetBool("Peck")) << "the name now in the old place is left alone";
  EXPECT_FALSE(anim->GetBool("IsMoving", slot));
  anim->bools.items.clear();
  EXPECT_FALSE(anim->GetBool("IsMoving", slot)) << "a slot past the end is looked up again";
  EXPECT_EQ(anim->bools.items.size(), 1u) << "and the name created once";
}

TEST_F(Anim, ASlotFindsItsNameAgainOnAnotherAnimatorAndPastTheFirst64) {
  load(Json::array());
  // Copied while neither animator has any bools, so the two lists fill in different orders from
  // here on.
  GameObject* copy = e.instantiate(head);
  auto* other = copy->get_component<Animator>();
  // Many names, so that the slot's name lies past the first 64 on one list and not the other.
  for (int i = 0; i < 70; ++i) anim->SetBool("p" + std::to_string(i), i % 3 == 0);
  eng::AnimParamSlot slot;
  anim->SetBool("IsMoving", true, slot);
  // On this list "Peck" comes first and "IsMoving" after it, while on the other "IsMoving" stands
  // behind 70 names.
  other->SetBool("Peck", true);
  EXPECT_FALSE(other->GetBool("IsMoving", slot)) << "the slot's place on the first list is not looked at";
  other->SetBool("IsMoving", true, slot);
  EXPECT_TRUE(other->GetBool("Peck")) << "the name at that place on this list is left alone";
  // Back to the first animator with a slot last used on the second: the place has to be found once
  // more, and the second animator's bool must not change.
  anim->SetBool("IsMoving", false, slot);
  EXPECT_FALSE(anim->GetBool("IsMoving"));
  EXPECT_TRUE(other->GetBool("IsMoving"));
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(anim->GetBool("p" + std::to_string(i)), i % 3 == 0) << i;
  // The 70 numbered names and "IsMoving"; a failed lookup would have added a second entry.
  EXPECT_EQ(anim->bools.items.size(), 71u);
}

// A clip's bool renamed in place: names that fit the clip's own copy (same length, so only
// the letters tell them apart) and longer ones, which are compared with the list's name.
TEST_F(Anim, AClipsBoolRenamedInPlaceIsFollowedOnTheNextFrame) {
  struct Rename {
    const char *from, *to;
  };
  // The pairs cover short names of equal length, longer names of equal length that differ only
  // near the end, and a change from a short name to one that begins with it.
  for (const Rename& r : {Rename{"Peck", "Bite"}, Rename{"IsMovin1", "IsMovin2"},
                          Rename{"IsMovingFast", "IsMovingSlow"}, Rename{"Peck", "Peck_longer"}}) {
    SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
    load(Json::parse(std::string(R"([{"name": "c", "bool": ")") + r.from + R"(", "tracks": [
        {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 1]]}]}])"));
    anim->SetBool(r.from, true);
    steps(1);
    ASSERT_EQ(probe->f, 1);
    // Only the name inside the clip changes. The list of clips is the same and the old bool is
    // still set, so nothing but the name itself tells the animator.
    anim->clips[0].bool_name = r.to;
    steps(1);
    EXPECT_EQ(probe->f, 0) << "the new bool is clear: the clip stops";
    anim->SetBool(r.to, true);
    steps(1);
    EXPECT_EQ(probe->f, 1) << "and it plays by the new one";
    anim->SetBool(r.from, false);
    steps(1);
    EXPECT_EQ(probe->f, 1) << "the old bool no longer counts";
  }
}

// What a playing clip's frame needs of the clip (loop, length, how many tracks) is kept
// with its play record; a write of the clip in place must still be followed on the next
// frame, as if the clip were read every frame.
TEST_F(Anim, AClipWrittenInPlaceWhilePlayingIsFollowedOnTheNextFrame) {
  struct Write {
    const char* what;
    // Plain function pointers, which lambdas without captures convert to. That is why `then` is
    // handed the fixture and reaches the probe through it.
    void (*write)(eng::AnimClip& c);
    void (*then)(Anim& t);
  };
  const Write writes[] = {
      {"no longer a loop", [](eng::AnimClip& c) { c.loop = false; },
       [](Anim& t) {
         // From 0.2 s, 20 frames lead to 1.2 s. As a loop it would show 0.2; played once it holds
         // the value at its length, 1.
         t.steps(20);
         EXPECT_NEAR(t.probe->f, 1, 1e-4f) << "held at its length";
       }},
      {"a shorter length", [](eng::AnimClip& c) { c.length = 0.5f; },
       [](Anim& t) {
         // From 0.2 s, 10 frames lead to 0.7 s, which the new length of 0.5 wraps to 0.2.
         t.steps(10);
         EXPECT_NEAR(t.probe->f, 0.2f, 1e-4f) << "0.7 s into a loop of 0.5 s";
       }},
      {"its tracks cut to the first", [](eng::AnimClip& c) { c.tracks.resize(1); },
       [](Anim& t) {
         // Read after the cut and before the next frame, so it is the last value the removed track
         // wrote.
         const double d = t.probe->d;
         t.steps(3);
         EXPECT_EQ(t.probe->d, d) << "the cut track is no longer played";
         EXPECT_NEAR(t.probe->f, 0.35f, 1e-4f);
         t.anim->SetBool("B", false);
         t.steps(1);
         // The undo works from what was recorded at the start of the clip, so it also covers a
         // track that the clip no longer has.
         EXPECT_EQ(t.probe->d, 0) << "but still undone";
         EXPECT_EQ(t.probe->f, 0);
       }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    load(Json::parse(R"([{"name": "c", "bool": "B", "loop": true, "length": 1, "tracks": [
        {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 0], [1, 1]]},
        {"path": "", "component": "AnimProbe", "field": "d", "keys": [[0, 0], [1, 1]]}]}])"));
    anim->SetBool("B", true);
    // Five frames reach 0.2 s, since the first one shows time 0.
    steps(5);
    ASSERT_NEAR(probe->f, 0.2f, 1e-4f);
    w.write(anim->clips[0]);
    w.then(*this);
  }
}

// An animator with nothing playing and every bool clear passes over its ticks. Each way its
// bools or clips are written from outside is taken up on the next frame all the same.
TEST_F(Anim, AnIdleAnimatorTakesUpEveryOutsideWriteOnTheNextFrame) {
  const Json clip = Json::parse(R"({"name": "c", "bool": "B", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 1]]}]})");
  Json unbound = clip;  // plays while the animator is enabled
  unbound["bool"] = "";
  // Loaded only to have the JSON turned into an AnimClip. `plain` is a copy and stays good when
  // the cases below load other scenes.
  load(Json::array({unbound}));
  const eng::AnimClip plain = anim->clips[0];
  std::string err;

  // What each write must lead to after one frame.
  const auto plays = [&] { return probe->f == 1 && anim->clip_playing(plain.name); };
  // For writes that start nothing: the animator must still notice the clip's bool and put its name
  // in the list, which shows that the frame was not passed over.
  const auto knows = [&](const char* name) { return anim->bools.items.find(name) >= 0; };
  struct Write {
    const char* what;
    std::function<void()> write;
    std::function<bool()> then;
  };
  const Write writes[] = {
      {"SetBool", [&] { anim->SetBool("B", true); }, plays},
      {"SetBool through a slot", [&] { eng::AnimParamSlot s; anim->SetBool("B", true, s); },
       plays},
      {"a value set in the list", [&] { anim->bools.items.set(0, true); }, plays},
      {"a new list of bools", [&] { anim->bools.items = {{"B", true}}; }, plays},
      {"the bools cleared", [&] { anim->bools.items.clear(); }, [&] { return knows("B"); }},
      {"the clip's bool emptied in place", [&] { anim->clips[0].bool_name.clear(); }, plays},
      {"the clip's bool renamed in place", [&] { anim->clips[0].bool_name = "C"; },
       [&] { return knows("C"); }},
      {"a new list of clips", [&] { anim->clips = {plain}; }, plays},
      {"a clip added", [&] { anim->clips.push_back(plain); }, plays},
      {"--set of the bools",
       [&] { err = eng::apply_set(e, "/Head:Animator.bools", R"({"B": true})"); }, plays},
      {"--set of the clips",
       [&] { err = eng::apply_set(e, "/Head:Animator.clips", Json::array({unbound}).dump()); },
       plays},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    // A fresh animator for each case. The writes reach it through the fixture's member, so they
    // see the one this load has fetched.
    load(Json::array({clip}));
    steps(2);
    // Has to hold before the write. An animator that was still ticking would notice it anyway, and
    // the case would prove nothing.
    ASSERT_TRUE(anim->updates_paused()) << "nothing to do: the ticks are passed over";
    ASSERT_EQ(probe->f, 0);
    err.clear();
    w.write();
    // Only the two --set cases fill this in; an empty string means that the value was accepted.
    ASSERT_EQ(err, "");
    steps(1);
    EXPECT_TRUE(w.then());
  }
}

TEST_F(Anim, TimeScaleZeroFreezesAnimation) {
  load(Json::parse(R"([{"name": "walk", "bool": "IsMoving", "loop": true, "length": 1, "tracks": [
      {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 0], [1, 1]]}]},
      {"name": "shake", "bool": "move2", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "label", "keys": [[0, "shake"]]}]}])"));
  anim->SetBool("IsMoving", true);
  // Frames at 0, 0.1 and 0.2 s, so the value is 0.2.
  steps(3, 0.1f);
  const float before = probe->f;
  EXPECT_NEAR(before, 0.2f, 1e-5);
  e.set_time_scale(0);
  steps(20, 0.1f);
  EXPECT_EQ(probe->f, before) << "a pause holds the clip where it is";
  // Both bools change during the pause: the first frame after it has to undo one clip and start
  // the other together.
  anim->SetBool("IsMoving", false);
  anim->SetBool("move2", true);
  steps(5, 0.1f);
  EXPECT_EQ(probe->f, before) << "nor does it undo during the pause";
  EXPECT_EQ(probe->label, "rest") << "nor start";
  e.set_time_scale(1);
  steps(1, 0.1f);
  EXPECT_EQ(probe->f, 0) << "the change is taken up on the first frame after the pause";
  EXPECT_EQ(probe->label, "shake");
}

TEST_F(Anim, SwitchingTheAnimatorOffUndoesAndSwitchingItOnReplays) {
  load(Json::parse(R"([{"name": "strike", "bool": "Bite", "tracks": [
      {"path": "Bite", "property": "active", "keys": [[0, false]]},
      {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 0], [1, 1]]}]},
      {"name": "mating", "tracks": [
      {"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [1, [10, 0, 0]]]}]}])"));
  // At 0.5 s the position is half way to (10, 0, 0). Keys with three components also write z, so
  // the head's 7 is gone until the undo.
  steps(3, 0.25f);
  EXPECT_TRUE(anim->clip_playing("mating")) << "a clip without a bool plays while enabled";
  EXPECT_TRUE(near(head->local_position(), {5, 0, 0}));
  anim->SetBool("Bite", true);
  steps(2, 0.25f);
  EXPECT_FALSE(bite->active_self());

  anim->set_enabled(false);
  // Checked without a step in between: the undo happens inside set_enabled. A disabled animator
  // gets no further frame in which to do it.
  EXPECT_TRUE(bite->active_self()) << "disabling undoes at once";
  EXPECT_EQ(probe->f, 0);
  EXPECT_EQ(head->local_position(), Vec3(5, 6, 7));
  steps(4, 0.25f);
  EXPECT_EQ(head->local_position(), Vec3(5, 6, 7)) << "a disabled animator writes nothing";

  anim->set_enabled(true);
  steps(1, 0.25f);
  EXPECT_FALSE(bite->active_self()) << "the bool is still set: the clip starts again";
  // The earlier play had reached 0.25 s, so a clip that went on from there would show 0.25.
  EXPECT_EQ(probe->f, 0) << "from its beginning";

  head->set_active(false);
  EXPECT_TRUE(bite->active_self()) << "deactivating the object undoes too";
  EXPECT_EQ(head->local_position(), Vec3(5, 6, 7));
  // The bool is written while the object is inactive, and it has to count when the object comes
  // back: the strike must not start again.
  anim->SetBool("Bite", false);
  head->set_active(true);
  steps(1, 0.25f);
  EXPECT_TRUE(bite->active_self());
}

TEST_F(Anim, ReplacingTheClipsWhilePlayingUndoesTheOldOnes) {
  load(Json::parse(R"([{"name": "a", "bool": "B", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "label", "keys": [[0, "old"]]}]}])"));
  anim->SetBool("B", true);
  steps(1);
  ASSERT_EQ(probe->label, "old");
  // Same number of clips, another kind of value in the same place.
  const Json fresh = Json::parse(R"({"name": "a", "bool": "B", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "f", "keys": [[0, 2]]}]})");
  eng::AnimClip c;
  // Turning JSON into a field asks for a context that resolves references. This clip has none, so
  // one that finds nothing will do.
  struct NoRefs final : eng::LoadContext {
    bool resolve(const std::string&, bool (*)(eng::Object*), eng::Object* (*)(GameObject*),
                 eng::Object*&, std::string&) override {
      return false;
    }
  } ctx;
  std::string err;
  ASSERT_TRUE(eng::FieldTraits<eng::AnimClip>::from_json(c, fresh, ctx, err)) << err;
  std::vector<eng::AnimClip> list{c};
  anim->clips = std::move(list);  // as --set does: a new list
  // A single frame does both: it undoes the clip that was taken away and starts the new one.
  steps(1);
  EXPECT_EQ(probe->label, "rest") << "the old clip is undone";
  EXPECT_EQ(probe->f, 2) << "and the new one plays";
  anim->SetBool("B", false);
  steps(1);
  EXPECT_EQ(probe->f, 0);

  // Written over in place, the list keeps its storage; the old record must still never
  // write a number into the string's place, and its undo still works.
  load(Json::parse(R"([{"name": "a", "bool": "B", "tracks": [
      {"path": "", "component": "AnimProbe", "field": "label", "keys": [[0, "old"]]}]}])"));
  anim->SetBool("B", true);
  steps(1);
  // Assigned in place, so the list keeps its size and its storage, while the track now holds
  // numbers for another field. The record of the running play was made for strings.
  anim->clips[0] = c;
  steps(2);
  // Neither clip writes any more: the label keeps the last value of the old one, and the new one
  // waits until the bool has cleared and is set again.
  EXPECT_EQ(probe->label, "old");
  EXPECT_EQ(probe->f, 0);
  anim->SetBool("B", false);
  steps(1);
  EXPECT_EQ(probe->label, "rest");
  anim->SetBool("B", true);
  steps(1);
  EXPECT_EQ(probe->f, 2) << "the new clip plays from its next start";
}

TEST_F(Anim, BoolsAreCreatedOnFirstUseAndMayBeAuthored) {
  e.load_scene_json(
      "t", head_scene(Json::array(),
                      {{"components",
                        Json::array({Json{{"type", "Animator"}, {"bools", {{"Peck", true}}}}})}}));
  auto* a = e.find("/Head")->get_component<Animator>();
  EXPECT_TRUE(a->GetBool("Peck"));
  EXPECT_FALSE(a->GetBool("IsMoving")) << "an unknown name reads false";
  a->SetBool("IsMoving", true);
  EXPECT_TRUE(a->GetBool("IsMoving"));
  a->SetBool("Peck", false);
  EXPECT_FALSE(a->GetBool("Peck"));
  // "Peck" from the scene and "IsMoving" from the calls; reading and writing them repeatedly adds
  // no further entries.
  EXPECT_EQ(a->bools.items.size(), 2u) << "each name is one parameter";
}

TEST_F(Anim, AMissingTargetIsReportedOnceAndItsTrackSkipped) {
  // Two of the three tracks have no target: there is no "Nope", and the AnimSwitch sits on the
  // Bite child, not on the head that the empty path names.
  load(Json::parse(R"([{"name": "strike", "bool": "Bite", "tracks": [
      {"path": "Nope", "property": "active", "keys": [[0, false]]},
      {"path": "", "component": "AnimSwitch", "field": "enabled", "keys": [[0, true]]},
      {"path": "Bite", "component": "AnimProbe", "field": "f", "keys": [[0, 1]]}]}])"));
  auto* child = bite->get_component<AnimProbe>();
  // Two starts with two missing targets each would give four lines if they were reported on each
  // start.
  for (int i = 0; i < 2; ++i) {
    anim->SetBool("Bite", true);
    steps(2);
    EXPECT_EQ(child->f, 1) << "the other tracks play";
    anim->SetBool("Bite", false);
    steps(1);
    EXPECT_EQ(child->f, 0);
  }
  ASSERT_EQ(anim->play_problems().size(), 2u) << "one line per missing target, not per start";
  EXPECT_NE(anim->play_problems()[0].find("/Head: clip \"strike\" track 0"), std::string::npos)
      << anim->play_problems()[0];
  EXPECT_NE(anim->play_problems()[0].find("\"Nope\" leads to no object"), std::string::npos);
  EXPECT_NE(anim->play_problems()[1].find("\"\" has no AnimSwitch"), std::string::npos)
      << anim->play_problems()[1];

  // A target destroyed while the clip plays is left alone from then on.
  anim->SetBool("Bite", true);
  steps(1);
  // Destroyed in the middle of the clip, so both the following frames and the undo have to pass
  // over the object that is gone.
  e.destroy(bite);
  steps(3);
  anim->SetBool("Bite", false);
  steps(3);
  EXPECT_FALSE(anim->clip_playing("strike"));
}

TEST_F(Anim, CopiesAnimateTheirOwnObjects) {
  load(Json::parse(R"([{"name": "strike", "bool": "Bite", "tracks": [
      {"path": "Bite", "property": "active", "keys": [[0, false]]}]}])"));
  // The path in the track is relative to the animator's object, so the copy's animator has to find
  // the child that was copied with it.
  GameObject* copy = e.instantiate(head);
  auto* ca = copy->get_component<Animator>();
  ASSERT_EQ(ca->clips.size(), 1u);
  ca->SetBool("Bite", true);
  steps(1);
  EXPECT_FALSE(copy->find_child("Bite")->active_self());
  EXPECT_TRUE(bite->active_self()) << "the original's child is not touched";
  EXPECT_FALSE(anim->GetBool("Bite")) << "bools belong to each animator";
}

TEST(AnimLoad, FaultyClipsAreLoadErrorsWithTheObjectPath) {
  struct Case {
    const char* clip;
    const char* expect;
  };
  // Each expectation is only a part of the message. The part in front, with the object's path and
  // the clip's number in the list, is the same for all and is checked in the loop.
  const Case cases[] = {
      {R"({"name": "c", "tracks": [{"property": "colour", "keys": [[0, 1]]}]})",
       "clip \"c\": track 0: unknown property \"colour\""},
      {R"({"name": "c", "tracks": [{"component": "NoSuch", "field": "x", "keys": [[0, 1]]}]})",
       "clip \"c\": track 0: unknown component type \"NoSuch\""},
      {R"({"name": "c", "tracks": [{"component": "AnimProbe", "field": "g", "keys": [[0, 1]]}]})",
       "AnimProbe has no field \"g\""},
      {R"({"tracks": [{"component": "AnimProbe", "field": "target", "keys": [[0, "/Head"]]}]})",
       "clip: track 0: AnimProbe.target: references cannot be animated"},
      {R"({"tracks": [{"component": "AnimProbe", "field": "f", "keys": [[0, "x"]]}]})",
       "track 0: key 0: expected a number"},
      {R"({"tracks": [{"component": "AnimProbe", "field": "label", "keys": [[0, 5]]}]})",
       "track 0: key 0: expected a string"},
      {R"({"tracks": [{"component": "AnimProbe", "field": "color", "keys": [[0, "red"]]}]})",
       "track 0: key 0: expected a colour"},
      {R"({"tracks": [{"path": "Bite", "property": "active", "keys": [[0, 1]]}]})",
       "key 0: expected true or false"},
      {R"({"tracks": [{"property": "position", "keys": [[0, [1, 2]], [1, [1, 2, 3]]]}]})",
       "key 1: every key of a track needs the same number of components"},
      {R"({"tracks": [{"property": "rotation", "keys": [[1, 0], [0.5, 1]]}]})",
       "key 1: keys must be in time order"},
      {R"({"tracks": [{"property": "rotation", "keys": [[-1, 0]]}]})", "key 0: time below 0"},
      {R"({"tracks": [{"property": "rotation", "keys": [0, 1]}]})",
       "key 0: expected [time, value]"},
      {R"({"tracks": [{"property": "rotation", "keys": []}]})", "keys: expected an array"},
      {R"({"tracks": [{"property": "rotation"}]})", "keys: expected an array"},
      {R"({"tracks": [{"property": "rotation", "component": "AnimProbe", "keys": [[0, 1]]}]})",
       "either a \"property\" or a \"component\" field"},
      {R"({"tracks": [{"path": "", "keys": [[0, 1]]}]})",
       "a track needs a \"property\", or a \"component\" and a \"field\""},
      {R"({"tracks": [{"property": "rotation", "key": [[0, 1]]}]})", "unknown key \"key\""},
      {R"({"length": 0.5, "tracks": [{"property": "rotation", "keys": [[1, 0]]}]})",
       "lies past the length"},
      {R"({"loop": true, "tracks": [{"property": "rotation", "keys": [[0, 0]]}]})",
       "a looping clip needs a length above 0"},
      {R"({"trigger": true, "tracks": [{"property": "rotation", "keys": [[0, 0]]}]})",
       "a trigger clip needs a bool"},
      {R"({"bool": "b", "trigger": true, "loop": true, "length": 1,
           "tracks": [{"property": "rotation", "keys": [[0, 0]]}]})",
       "a trigger clip plays once, it cannot loop"},
      {R"({"tracks": [{"path": "Bite:AnimProbe", "property": "active", "keys": [[0, true]]}]})",
       "the component goes in \"component\""},
      {R"({"tracks": [{"path": "prefab:Head", "property": "active", "keys": [[0, true]]}]})",
       "path: names an object relative to the animator's"},
      {R"({"tracks": [{"path": "", "property": "active", "keys": [[0, false]]}]})",
       "an animator cannot switch itself or its own object off"},
      {R"({"tracks": [{"path": ".", "component": "Animator", "field": "enabled",
                       "keys": [[0, false]]}]})",
       "an animator cannot switch itself or its own object off"},
      {R"({"name": "c", "bool": true, "tracks": []})",
       "clip \"c\": bool: expected a parameter name"},
      {R"({"name": "c"})", "clip \"c\": tracks: expected an array"},
      {R"({"name": "c", "tracks": [], "speed": 2})", "clip \"c\": unknown key \"speed\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    // A new engine for each case, so that a failed load leaves nothing behind for the next.
    Engine e;
    try {
      e.load_scene_json("t", head_scene(Json::array({Json::parse(c.clip)})));
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const eng::SceneError& ex) {
      std::string what = ex.what();
      EXPECT_NE(what.find("/Head: Animator.clips: element 0: "), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
    }
  }
}

TEST(AnimLoad, ClipsSurviveADumpAndReload) {
  const char* clip = R"({"name": "squeeze", "bool": "move1", "loop": true, "length": 0.5,
      "tracks": [{"path": "Bite", "component": "AnimProbe", "field": "color", "step": true,
                  "keys": [[0, "#ff0000"], [0.25, [0, 1, 0]]]},
                 {"path": "", "property": "scale", "keys": [[0, 1], [0.5, [2, 2]]]}]})";
  Engine e;
  e.load_scene_json("t", head_scene(Json::array({Json::parse(clip)})));
  auto* a = e.find("/Head")->get_component<Animator>();
  // A dump asks for a context that writes references. Clips hold none, so null is never looked at.
  struct NoDump final : eng::DumpContext {
    Json ref_to_json(eng::Object*) override { return nullptr; }
  } dc;
  Json dumped;
  eng::FieldTraits<std::vector<eng::AnimClip>>::to_json(a->clips, dumped, dc);
  Engine e2;
  e2.load_scene_json("t", head_scene(dumped));
  auto* b = e2.find("/Head")->get_component<Animator>();
  Json again;
  eng::FieldTraits<std::vector<eng::AnimClip>>::to_json(b->clips, again, dc);
  // Compares the first dump with the second and not with the text above, as one value can be
  // written in several ways: "#ff0000" and an array give the same colour.
  EXPECT_EQ(dumped, again);
  ASSERT_EQ(b->clips.size(), 1u);
  // The equality above would also hold if a setting were lost in both dumps, so the ones that
  // differ from their defaults are looked at in the reloaded clip.
  EXPECT_TRUE(b->clips[0].loop);
  EXPECT_EQ(b->clips[0].tracks[0].target, eng::AnimTarget::Color);
  EXPECT_TRUE(b->clips[0].tracks[0].step);
  EXPECT_EQ(b->clips[0].tracks[1].target, eng::AnimTarget::Scale);
}

}  // namespace
