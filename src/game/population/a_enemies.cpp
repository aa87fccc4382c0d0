/*
 * Switches region objects on and off by where the snake stands, and brings in mates on set days. A
 * routine started once tests the snake's position against the region rectangles four times a
 * second. Separately, the frame update compares the day counter in CoStuff with the next awaited
 * mate day and starts a short routine that activates one mate. spawn1 counts the mate days already
 * handled, while which indexes the next mate, so the two advance separately.
 */
#include "game/population/a_enemies.h"

#include <string>

#include "game/run/co_stuff.h"
#include "game/snake/snek_head.h"

namespace game {

// Offsets are added to the marker positions, so a negative left and a positive right both widen:
// region 8 with side markers at x 10 and 20 reaches from 8 to 24.
AEnemies::Offsets AEnemies::edge_offsets(int k) {
  switch (k) {
    case 7: return {-4, 0};
    case 8: return {-2, 4};
    case 12: return {-3, 2};
    case 17: return {-1, 0};
    case 23: return {-3, 0};
    case 24: return {0, 3};
    default: return {0, 0};
  }
}

bool AEnemies::contains(int k, eng::Vec3 p) const {
  const Corners& c = square[k - 1];
  // A region lacking one of its four markers holds no point, so watch_regions switches its object
  // off.
  if (c.size() < 4 || !c[0] || !c[1] || !c[2] || !c[3]) return false;
  const Offsets o = edge_offsets(k);
  return p.y > c[1]->position().y && p.y < c[0]->position().y &&
         p.x > c[3]->position().x + o.left && p.x < c[2]->position().x + o.right;
}

void AEnemies::start() {
  if (SnekHead* sh = SnekHead::sh.get()) snake = &sh->game_object();
  start_routine("SnakeCheck", SnakeCheck());
}

eng::Routine AEnemies::SnakeCheck() {
  for (;;) {
    watch_regions();
    co_await eng::seconds(0.25);
  }
}

void AEnemies::watch_regions() {
  // Without a snake (the eagle took it) the regions stay as they are.
  eng::GameObject* s = snake.get();
  if (!s) return;
  const eng::Vec3 p = s->position();
  for (int k = 1; k <= kRegions && static_cast<size_t>(k) <= squares.size(); ++k)
    if (eng::GameObject* r = squares[k - 1].get()) r->set_active(contains(k, p));
}

void AEnemies::update() {
  CoStuff* cs = CoStuff::cs.get();
  if (!cs) return;
  static constexpr int kMateDays[kMates] = {5, 10, 15, 20};
  // Only the day at index spawn1 is compared: with spawn1 at 1, nothing starts until Day is 10.
  // The increment keeps later frames of the same day from starting the routine again.
  if (spawn1 >= 0 && spawn1 < kMates && cs->Day == kMateDays[spawn1]) {
    start_routine("LadySnekStuff", LadySnekStuff());
    spawn1 += 1;
  }
}

eng::Routine AEnemies::LadySnekStuff() {
  const CoStuff* cs = CoStuff::cs.get();
  const int day = cs ? cs->Day : 0;
  const bool mate_day = day == 5 || day == 10 || day == 15 || day == 20;
  // `which` past the authored mates brings nobody in.
  if (mate_day && which >= 0 && static_cast<size_t>(which) < ladySnake.size() &&
      static_cast<size_t>(which) < snekked.size() && !snekked[which]) {
    if (eng::GameObject* lady = ladySnake[which].get()) lady->set_active(true);
    // Flag and index move on even when the mate object is gone, so the next mate day takes the
    // next entry.
    snekked[which] = true;
    which += 1;
  }
  co_await eng::next_frame();
}

void AEnemies::validate(std::vector<std::string>& problems) const {
  if (squares.size() < kRegions)
    problems.push_back("squares: needs " + std::to_string(kRegions) + " region objects, found " +
                       std::to_string(squares.size()));
  for (int k = 0; k < kRegions; ++k)
    if (square[k].size() < 4)
      problems.push_back("square" + std::to_string(k + 1) + ": needs 4 corner markers, found " +
                         std::to_string(square[k].size()));
  if (ladySnake.size() < kMates)
    problems.push_back("ladySnake: needs " + std::to_string(kMates) + " mates, found " +
                       std::to_string(ladySnake.size()));
  if (snekked.size() < kMates)
    problems.push_back("snekked: needs " + std::to_string(kMates) + " flags, found " +
                       std::to_string(snekked.size()));
}

ENG_REGISTER_COMPONENT(AEnemies);

}  // namespace game
