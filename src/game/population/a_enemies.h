// The region watch (which region objects are live around the snake) and the mates'
// appearances on days 5, 10, 15 and 20.
#pragma once

#include <array>
#include <vector>

#include "platform/core/engine.h"

namespace game {

class AEnemies : public eng::Component {
  ENG_COMPONENT(AEnemies)
 public:
  static constexpr int kRegions = 25;
  static constexpr int kMates = 4;
  using Corners = std::vector<eng::Ref<eng::GameObject>>;

  std::vector<eng::Ref<eng::GameObject>> squares;  // region k's object at k - 1
  // Corner markers of region k at k - 1: [0] top edge (y), [1] bottom (y), [2] right (x),
  // [3] left (x).
  std::array<Corners, kRegions> square;
  std::vector<eng::Ref<eng::GameObject>> ladySnake;
  std::vector<bool> snekked;
  int which = 0;
  eng::Ref<eng::GameObject> snake;
  int spawn1 = 0;

  template <class V>
  void fields(V& v) {
    static constexpr const char* kNames[kRegions] = {
        "square1",  "square2",  "square3",  "square4",  "square5",  "square6",  "square7",
        "square8",  "square9",  "square10", "square11", "square12", "square13", "square14",
        "square15", "square16", "square17", "square18", "square19", "square20", "square21",
        "square22", "square23", "square24", "square25"};
    v("squares", squares);
    for (int k = 0; k < kRegions; ++k) v(kNames[k], square[k]);
    v("ladySnake", ladySnake);
    v("snekked", snekked);
    v("which", which);
    v("snake", snake);
    v("spawn1", spawn1);
  }

  // The widening of region k's left and right edges (k from 1 to 25).
  struct Offsets {
    float left, right;
  };
  static Offsets edge_offsets(int k);
  // Whether region k (1 to 25) holds the point, strictly inside its four edges.
  bool contains(int k, eng::Vec3 p) const;

  void start() override;
  void update() override;
  void validate(std::vector<std::string>& problems) const override;

  eng::Routine SnakeCheck();
  eng::Routine LadySnekStuff();

 private:
  void watch_regions();
};

}  // namespace game
