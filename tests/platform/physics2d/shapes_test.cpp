// The overlap tests of world shapes, each checked both ways round.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/physics2d/shapes.h"

using eng::Vec2;
using eng::physics2d::bounds_of;
using eng::physics2d::overlap;
using eng::physics2d::WorldShape;

namespace {

// Unit vector at deg degrees from the x axis, used as the direction of a box's own x axis: 0 gives
// (1, 0), 45 about (0.707, 0.707).
Vec2 dir(float deg) {
  float r = deg * eng::kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}

WorldShape circle(float x, float y, float r) { return WorldShape::circle({x, y}, r); }
// Takes full width and height and halves them, since WorldShape::box wants half extents: box(0, 0,
// 2, 2) spans -1 to 1 both ways.
WorldShape box(float x, float y, float w, float h, float deg = 0) {
  return WorldShape::box({x, y}, {w / 2, h / 2}, dir(deg));
}

// One row of the table: two shapes and the expected answer. Shapes that exactly meet count as
// touching.
struct OverlapCase {
  const char* name;
  WorldShape a, b;
  bool touching;
};

// GoogleTest finds this by argument lookup and shows the case's name on a failure instead of raw
// bytes.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class Overlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(Overlap, BothWaysRound) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(overlap(c.a, c.b), c.touching);
  EXPECT_EQ(overlap(c.b, c.a), c.touching);
}

const float kDiag = std::sqrt(2.f);  // half-diagonal of a 2 x 2 square

// Most cases come in near pairs either side of contact. The box corner (1, 1) is 0.75 * 1.414 =
// 1.06 from a circle at 1.75, beyond its radius 1, but 0.99 from one at 1.7. Along the plank's y
// axis the square reaches 1.414; the plank's near side lies at 1.626 - 0.1 = 1.526 when centred at
// 1.15, and at 1.385 when centred at 1.05. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Overlap,
    ::testing::Values(
        OverlapCase{"CirclesApart", circle(0, 0, 1), circle(2.01f, 0, 1), false},
        OverlapCase{"CirclesJustMeet", circle(0, 0, 1), circle(2, 0, 1), true},
        OverlapCase{"CircleInsideCircle", circle(0, 0, 3), circle(0.5f, 0, 0.5f), true},
        OverlapCase{"PointCircleOnCentre", circle(1, 1, 0), circle(1, 1, 0.1f), true},
        // Inside the box's bounds but off its corner: the nearest point decides.
        OverlapCase{"CircleOffBoxCorner", box(0, 0, 2, 2), circle(1.75f, 1.75f, 1), false},
        OverlapCase{"CircleOnBoxCorner", box(0, 0, 2, 2), circle(1.7f, 1.7f, 1), true},
        OverlapCase{"CircleOnBoxEdge", box(0, 0, 2, 2), circle(0, 2, 1), true},
        OverlapCase{"CircleInsideBox", box(0, 0, 10, 4), circle(3, 0, 0.5f), true},
        // A 2 x 2 box turned 45 degrees reaches kDiag along x, not 1 + r.
        OverlapCase{"CircleOffTurnedBoxFlank", box(0, 0, 2, 2, 45), circle(1.5f, 1.5f, 0.7f),
                    false},
        OverlapCase{"CircleAtTurnedBoxTip", box(0, 0, 2, 2, 45), circle(kDiag + 0.9f, 0, 1), true},
        OverlapCase{"BoxesApart", box(0, 0, 2, 2), box(2.5f, 0, 2, 2), false},
        OverlapCase{"BoxesShareAnEdge", box(0, 0, 2, 2), box(2, 0, 2, 2), true},
        OverlapCase{"LongBoxesCross", box(0, 0, 10, 0.5f), box(0, 0, 0.5f, 10), true},
        // Bounds overlap, shapes do not: only an axis of the turned box separates them.
        OverlapCase{"DiamondBesideSquareCorner", box(0, 0, 2, 2, 45), box(1.9f, 1.9f, 2, 2), false},
        OverlapCase{"DiamondTipIntoSquare", box(0, 0, 2, 2, 45), box(kDiag + 0.9f, 0, 2, 2), true},
        // A thin plank passing the square's corner: only the plank's own y axis, the last
        // one tried, separates them.
        OverlapCase{"PlankPastCorner", box(0, 0, 2, 2), box(1.15f, 1.15f, 10, 0.2f, -45), false},
        OverlapCase{"PlankOverCorner", box(0, 0, 2, 2), box(1.05f, 1.05f, 10, 0.2f, -45), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparisons with NaN are false, so a test that only looks for a gap would find none and report
// contact. The other shapes all surround the origin, where most of the bad ones sit, so plain
// distance can't explain those misses.
TEST(Overlap, NotFiniteTouchesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const WorldShape others[] = {circle(0, 0, 5), box(0, 0, 10, 10), box(0, 0, 10, 10, 30)};
  const WorldShape bad[] = {circle(nan, 0, 1), circle(0, 0, nan), box(nan, 0, 1, 1),
                            box(0, 0, 1, 1, 10), WorldShape::box({inf, 0}, {1, 1}, {1, 0})};
  for (size_t i = 0; i < std::size(bad); ++i) {
    WorldShape s = bad[i];
    // The fourth shape is built finite; only its half extents turn NaN, on the copy, while centre
    // and direction stay finite.
    if (i == 3) s.half = {nan, nan};
    for (const WorldShape& o : others) {
      EXPECT_FALSE(overlap(s, o)) << "bad shape " << i;
      EXPECT_FALSE(overlap(o, s)) << "bad shape " << i;
    }
  }
}

// Half extents (2, 1) turned by 90 degrees swap to (1, 2), so centre (1, 2) gives 0 to 2 across
// and 0 to 4 up. The tolerance absorbs the float cosine of 90 degrees not being exactly zero.
TEST(Bounds, TurnedBoxCoversItsCorners) {
  auto b = bounds_of(box(1, 2, 4, 2, 90));
  EXPECT_NEAR(b.x0, 0, 1e-5f);
  EXPECT_NEAR(b.x1, 2, 1e-5f);
  EXPECT_NEAR(b.y0, 0, 1e-5f);
  EXPECT_NEAR(b.y1, 4, 1e-5f);
  b = bounds_of(box(0, 0, 2, 2, 45));
  EXPECT_NEAR(b.x1, kDiag, 1e-5f);
  EXPECT_NEAR(b.y0, -kDiag, 1e-5f);
}

}  // namespace
