/*
 * Steps the player through a list of named lessons. Each frame adds up the snake's movement since
 * the lesson began and tests the current lesson's condition; once met, a routine waits, advances
 * the step and takes new baselines. Prompts follow the step, so a finished lesson's prompt stays
 * up during the wait.
 */
#include "game/ui/tutorial.h"

#include <algorithm>
#include <cmath>

#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"
#include "game/ui/markers.h"

namespace game {

namespace {
const char* const kLessons[] = {"crawl", "turn",  "sprint", "bite",  "latch",
                                "eat",   "drink", "hide",   "scent", "burrow"};

float heading(const SnekHead& h) { return h.game_object().euler_angles().z; }
}  // namespace

void TutorialSteps::start() {
  // A step equal to the lesson count is allowed and means all are done: nothing is tested and no
  // prompt matches.
  step = std::clamp(step, 0, static_cast<int>(lessons.size()));
  begin_lesson();
}

void TutorialSteps::update() {
  if (SnekHead* h = SnekHead::sh.get()) {
    // Turning is summed frame by frame, so a quarter turn either way counts.
    float d = heading(*h) - last_heading_;
    // Wraps the change into -180 to 180, so crossing 0 is not read as a near full turn: 350 to 10
    // gives -340, which becomes 20.
    d = std::remainder(d, 360.f);
    turned_ += std::fabs(d);
    last_heading_ = heading(*h);
    // Only the player's own crawl counts, not the entrance glide.
    const eng::Vec3 p = h->game_object().position();
    if (h->moving) crawled_ += eng::Vec3::distance(p, last_pos_);
    // Updated even when not moving, or the glide's whole distance would be added at the first
    // crawl.
    last_pos_ = p;
  }
  // finishing_ keeps a condition that stays true through the pause from starting a second
  // NextLesson and skipping a lesson.
  if (!finishing_ && step < static_cast<int>(lessons.size()) && lesson_done()) {
    finishing_ = true;
    start_routine("NextLesson", NextLesson());
  }
  show_prompts();
}

eng::Routine TutorialSteps::NextLesson() {
  co_await eng::seconds(pause);
  step += 1;
  finishing_ = false;
  begin_lesson();
}

// Progress made during the pause is discarded here, so a meal eaten then does not count for "eat".
void TutorialSteps::begin_lesson() {
  SnekHead* h = SnekHead::sh.get();
  if (h) {
    last_pos_ = h->game_object().position();
    last_heading_ = heading(*h);
  }
  turned_ = crawled_ = 0;
  meals_ = CoStuff::cs ? CoStuff::cs->mouse + CoStuff::cs->bird + CoStuff::cs->buns : 0;
}

// Needs step below the lesson count, which update() tests first.
bool TutorialSteps::lesson_done() const {
  const SnekHead* h = SnekHead::sh.get();
  if (!h) return false;
  const std::string& l = lessons[static_cast<size_t>(step)];
  if (l == "crawl") return crawled_ >= 4;
  if (l == "turn") return turned_ >= 90;
  if (l == "sprint") return h->sprint;
  if (l == "bite") return h->BiteSpawn > 0;
  if (l == "latch") return h->biting;
  if (l == "eat")
    return CoStuff::cs && CoStuff::cs->mouse + CoStuff::cs->bird + CoStuff::cs->buns > meals_;
  if (l == "drink") return h->Drinking;
  if (l == "hide") return h->hidden;
  if (l == "scent") return h->On;
  return false;  // the burrow ends the tutorial itself
}

void TutorialSteps::show_prompts() {
  for (size_t i = 0; i < prompts.size(); ++i) marker::set(prompts[i], static_cast<int>(i) == step);
}

void TutorialSteps::validate(std::vector<std::string>& problems) const {
  if (prompts.size() != lessons.size())
    problems.push_back("prompts has " + std::to_string(prompts.size()) + " entries and lessons " +
                       std::to_string(lessons.size()) + "; each lesson needs its prompt");
  // A misspelt name would match no test in lesson_done() and hold the tutorial on that lesson.
  for (const std::string& l : lessons)
    if (std::find(std::begin(kLessons), std::end(kLessons), l) == std::end(kLessons))
      problems.push_back("lessons: \"" + l + "\" is not a lesson (crawl, turn, sprint, bite, latch, "
                         "eat, drink, hide, scent, burrow)");
}

ENG_REGISTER_COMPONENT(TutorialSteps);

}  // namespace game
