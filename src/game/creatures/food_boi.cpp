#include "game/creatures/food_boi.h"

#include <algorithm>
#include <string>

#include "platform/core/handles.h"

namespace game {

void FoodBoi::awake() {
  eng::claim_handle(fb, this);
  // Off between meals; whoever feeds the snake activates it.
  game_object().set_active(false);
}

// At the first activation this runs beside the enable step's own "Move", so the first
// meal runs at double pace.
void FoodBoi::start() { start_routine("Move", Move()); }

void FoodBoi::on_enable() {
  spig = 0;
  if (eng::GameObject* p = point()) game_object().set_position(p->position());
  start_routine("Move", Move());
}

void FoodBoi::update() {
  eng::GameObject& g = game_object();
  if (eng::GameObject* p = point()) {
    g.set_position(
        eng::Vec3::move_towards(g.position(), p->position(), moveSpeed * engine().delta_time()));
    g.set_rotation(p->rotation());
  }
  // At or past the last point: two runs can both step in one long frame and pass it.
  if (spig >= kLastPoint) {
    stop_routine("Move");
    bun = false;
    other = false;
    g.set_active(false);
  }
}

eng::Routine FoodBoi::Move() {
  if (eng::GameObject* p = point()) game_object().set_parent(p);
  for (;;) {
    co_await eng::seconds(0.6);
    if (spig <= 28) {
      if (SnekHead* head = sh.get()) {
        if (other) head->feed(1);
        if (bun) head->feed(2);
      }
      spig += 1;
    }
    if (eng::GameObject* p = point()) game_object().set_parent(p);
  }
}

eng::GameObject* FoodBoi::point() const {
  if (points.empty()) return nullptr;
  int i = std::clamp(spig, 0, static_cast<int>(points.size()) - 1);
  return points[i].get();
}

void FoodBoi::validate(std::vector<std::string>& problems) const {
  const size_t need = kLastPoint + 1;
  if (points.size() < need) {
    problems.push_back("points: the lump's path needs " + std::to_string(need) + " points (0 to " +
                       std::to_string(kLastPoint) + "), found " + std::to_string(points.size()));
    return;
  }
  for (size_t i = 0; i < need; ++i)
    if (!points[i]) problems.push_back("points[" + std::to_string(i) + "] is empty");
}

ENG_REGISTER_COMPONENT(FoodBoi);

}  // namespace game
