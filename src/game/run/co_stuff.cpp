/*
 * Holds the run's counters and turns changes of energy into steps along the event timeline. A
 * routine reads the player's energy twice a second through PlayerGauge and moves current one slot
 * on when the energy enters a different band. Event codes written in between land in the slot that
 * current points to, with the index clamped to the timeline. The day banner copies the day number
 * into its text on each update.
 */
#include "game/run/co_stuff.h"

#include <string>
#include <utility>

#include "game/run/play_state.h"
#include "platform/core/handles.h"

namespace game {

void CoStuff::awake() { eng::claim_surviving_handle(cs, this); }

void CoStuff::start() { start_routine("Costink", Costink()); }

void CoStuff::validate(std::vector<std::string>& problems) const {
  if (Daystuff.size() < static_cast<size_t>(kSlots))
    problems.push_back("Daystuff has " + std::to_string(Daystuff.size()) +
                       " time slots; at least " + std::to_string(kSlots) + " are needed");
  // The counters only ever grow by small steps, so a start far below the top of an int
  // keeps every run clear of overflow.
  const std::pair<const char*, int> counters[] = {
      {"Day", Day},   {"current", current}, {"egg", egg},     {"buns", buns},       {"mouse", mouse},
      {"bird", bird}, {"offspring", offspring}, {"score", score}, {"Spoints", Spoints}};
  for (auto [name, value] : counters)
    if (value < 0 || value > kMaxCount)
      problems.push_back(std::string(name) + " is " + std::to_string(value) + "; it must be 0 to " +
                         std::to_string(kMaxCount));
  for (size_t i = 0; i < Daystuff.size(); ++i)
    if (Daystuff[i] < kNothing || Daystuff[i] > kMouse) {
      problems.push_back("Daystuff[" + std::to_string(i) + "] is " + std::to_string(Daystuff[i]) +
                         ", not an event code (0 to 5)");
      // One message is enough: a wholly wrong timeline would otherwise report hundreds of slots.
      break;
    }
}

int CoStuff::slot() const {
  if (Daystuff.empty()) return -1;
  if (current < 0) return 0;
  // With 200 slots, a current of 250 gives slot 199.
  return current < static_cast<int>(Daystuff.size()) ? current
                                                     : static_cast<int>(Daystuff.size()) - 1;
}

void CoStuff::write_event(int code) {
  int s = slot();
  if (s >= 0) Daystuff[static_cast<size_t>(s)] = code;
}

eng::Routine CoStuff::Costink() {
  // Upper bounds of the energy bands, highest first; each band excludes its lower bound.
  static constexpr float kBands[] = {89, 79, 69, 59, 49, 39, 29, 19, 9};
  for (;;) {
    if (!End && PlayerGauge::player) {
      float e = PlayerGauge::player->energy_level();
      for (float top : kBands) {
        // Energy 75 falls in the band above 69 up to 79. The lowest band starts at 0 instead of
        // -1, so an energy of exactly 0 matches no band, and neither does one above 89; both leave
        // current alone.
        float bottom = top == 9 ? 0 : top - 10;
        if (e > bottom && e <= top) {
          // cEnergy remembers the last band entered, so staying within it adds nothing. A move to
          // another band counts one step whether energy rose or fell, and however many bands it
          // crossed.
          if (cEnergy != top) {
            current += 1;
            cEnergy = top;
          }
          break;
        }
      }
    }
    co_await eng::seconds(0.5);
  }
}

void Day::awake() { eng::claim_handle(dayS, this); }

void Day::update() {
  if (DNum && CoStuff::cs) DNum->text = std::to_string(CoStuff::cs->Day);
}

ENG_REGISTER_COMPONENT(CoStuff);
ENG_REGISTER_COMPONENT(Day);

}  // namespace game
