// The capture prompt's cue and note: the band is up exactly while the window is open and
// pulses; a failed prompt leaves "Too early" or "Missed", a passed one leaves nothing.
#include "game/ui/prompt_cue.h"

#include <gtest/gtest.h>

#include "../capture/capture_fixture.h"

namespace {

struct Cue : capture_test::Capture {
  eng::Text* note = nullptr;
  game::EnemyGrabbedTest* ctl = nullptr;
  game::Mouse* m = nullptr;

  void SetUp() override {
    Capture::SetUp();
    game::PromptNote::pn = nullptr;
    auto* go = e.create_object("Note");
    note = go->add_component<eng::Text>();
    go->add_component<game::PromptNote>()->label = note;
    ctl = mouse(m, {0, 40});
    // Every prompt gets its cue, as the prefab's have (the copies are made already).
    for (auto& t : ctl->arrowholder) {
      if (!t) continue;
      auto* band = e.create_object("Window", t.get())->add_component<eng::SpriteRenderer>();
      t->add_component<game::PromptCue>()->window = band;
    }
  }
  // The prompt playing now, once it has started.
  game::ArrowPrompt* first() {
    strike_at(m->game_object_ptr());
    game::ArrowPrompt* q = nullptr;
    EXPECT_TRUE(until([&] { return (q = playing(ctl)) && q->game_object().active_self(); }));
    frames(1);
    return q;
  }
  eng::SpriteRenderer* band(game::ArrowPrompt* q) {
    return q->game_object().get_component<game::PromptCue>()->window.get();
  }
};

TEST_F(Cue, TheBandShowsAndPulsesOnlyWhileTheWindowIsOpen) {
  game::ArrowPrompt* q = first();
  ASSERT_TRUE(q);
  EXPECT_FALSE(band(q)->enabled());
  ASSERT_TRUE(until([&] { return q->cando; }));
  frames(1);
  EXPECT_TRUE(band(q)->enabled());
  float low = 9, high = 0;
  for (int i = 0; i < 20 && q->cando; ++i) {
    frames(1);
    low = std::min(low, band(q)->color.a);
    high = std::max(high, band(q)->color.a);
  }
  EXPECT_GT(high - low, 0.2f) << "it pulses in brightness";
  press(q->direction());
  frames(2);
  EXPECT_FALSE(band(q)->enabled());
  run_for(1);
  EXPECT_FALSE(note->enabled()) << "a pass leaves no note";
}

TEST_F(Cue, AFailedPromptSaysWhetherItWasTooEarlyOrMissed) {
  game::ArrowPrompt* q = first();
  ASSERT_TRUE(q);
  press(q->direction());  // long before the window
  frames(2);
  EXPECT_TRUE(note->enabled());
  EXPECT_EQ(note->text, "Too early");
  run_for(1.5);
  EXPECT_FALSE(note->enabled()) << "the note goes after a moment";

  run_for(1);
  q = first();
  ASSERT_TRUE(q);
  ASSERT_TRUE(until([&] { return !q->game_object().active_self(); }, 6));  // unanswered
  frames(1);
  EXPECT_EQ(note->text, "Missed");
  EXPECT_TRUE(note->enabled());
}

}  // namespace
