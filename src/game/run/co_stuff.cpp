#include "game/run/co_stuff.h"

#include <string>

#include "game/run/play_state.h"
#include "platform/core/handles.h"

namespace game {

void CoStuff::awake() { eng::claim_surviving_handle(cs, this); }

void CoStuff::start() { start_routine("Costink", Costink()); }

void CoStuff::validate(std::vector<std::string>& problems) const {
  if (Daystuff.size() < static_cast<size_t>(kSlots))
    problems.push_back("Daystuff has " + std::to_string(Daystuff.size()) +
                       " time slots; at least " + std::to_string(kSlots) + " are needed");
}

int CoStuff::slot() const {
  if (Daystuff.empty()) return -1;
  if (current < 0) return 0;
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
        float bottom = top == 9 ? 0 : top - 10;
        if (e > bottom && e <= top) {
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
