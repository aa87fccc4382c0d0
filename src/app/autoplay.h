// A bot that plays whole runs the way a player's fingers would: it looks at what the
// screen shows (the snake, what lies in the view, the meter bars, the prompts, the day
// banner, the eagle's shadow), remembers what it has seen of the map, and answers through
// the named on-screen controls on the same input path as the keyboard and the scripts.
// It never sets a field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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
  // The day the banner shows (the last one seen once the run is over).
  int day() const;
  // "autoplay: day D, score S, ended by CAUSE, mice M, ..." (also in the dump).
  std::string summary() const;

 private:
  struct Brain;
  std::unique_ptr<Brain> brain_;
};

// What a long run is watched for, apart from the bot and with no say in its play: the
// meters stay within 0..100 while the snake lives, and the number of objects at each new
// day (a count that keeps growing is a leak). One line for each, for the soak test.
class RunWatch {
 public:
  void after_frame(eng::Engine& e);
  std::string take_lines() { return std::exchange(lines_, {}); }
  int faults() const { return faults_; }
  int day() const { return day_; }

 private:
  int day_ = 0;
  int faults_ = 0;
  double next_check_ = 0;
  bool recheck_ = false;  // a meter was out: look again after the next frame
  std::string lines_;
};

}  // namespace app
