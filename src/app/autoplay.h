// A bot that plays whole runs the way a player's fingers would: it looks at what the
// screen shows (the snake, what lies in the view, the meter bars, the prompts, the day
// banner, the eagle's shadow), remembers what it has seen of the map, and answers through
// the named on-screen controls on the same input path as the keyboard and the scripts.
// It never sets a field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Engine;
}

namespace app {

class Autoplay {
 public:
  // skill 0..1: how fast it reacts and how often it answers a prompt too late.
  Autoplay(double skill, uint64_t seed);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Before every frame: looks, decides, and moves its fingers.
  void before_frame(eng::Engine& e);
  // The run has reached its score screen and the score has been counted.
  bool finished() const;
  // "autoplay: day D, score S, ended by CAUSE, mice M, ..." (also in the dump).
  std::string summary() const;
  // One line about the day just begun, for long runs and the soak test; empty if none.
  std::string take_day_note();

 private:
  struct Brain;
  std::unique_ptr<Brain> brain_;
};

}  // namespace app
