// World-space shapes of colliders and the overlap tests between them (the narrow phase).
// Touching counts: shapes whose boundaries just meet overlap. A shape with a coordinate
// that is not finite overlaps nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/math.h"

namespace eng::physics2d {

struct Aabb {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One branch for the caller instead of four: the broadphase runs this on every entry it
// meets, and the outcome is hard to predict.
inline bool aabb_overlap(const Aabb& a, const Aabb& b) {
  return (a.x0 <= b.x1) & (b.x0 <= a.x1) & (a.y0 <= b.y1) & (b.y0 <= a.y1);
}

inline bool aabb_contains(const Aabb& outer, const Aabb& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

// x - x is 0 exactly for a finite x and NaN for an infinite or NaN one: four subtractions
// and one compare, where four std::isfinite calls cost several times that.
inline bool aabb_finite(const Aabb& a) {
  return (a.x0 - a.x0) + (a.y0 - a.y0) + (a.x1 - a.x1) + (a.y1 - a.y1) == 0.f;
}

struct WorldShape {
  enum Kind : uint8_t { Circle, Box };
  Kind kind = Circle;
  Vec2 center;
  // Circle: half.x is the radius. Box: half the size along its own axes.
  Vec2 half;
  // The box's own x axis in the world (cos, sin of its angle); unused for circles.
  Vec2 axis{1, 0};

  static WorldShape circle(Vec2 c, float r) { return {Circle, c, {r, r}, {1, 0}}; }
  static WorldShape box(Vec2 c, Vec2 half, Vec2 axis) { return {Box, c, half, axis}; }
};

// Half the width and height of the box around the shape: they stay while it only moves.
inline Vec2 extents_of(const WorldShape& s) {
  if (s.kind == WorldShape::Circle) return {s.half.x, s.half.x};
  float c = std::fabs(s.axis.x), sn = std::fabs(s.axis.y);
  return {c * s.half.x + sn * s.half.y, sn * s.half.x + c * s.half.y};
}

inline Aabb box_around(Vec2 center, Vec2 ext) {
  return {center.x - ext.x, center.y - ext.y, center.x + ext.x, center.y + ext.y};
}

inline Aabb bounds_of(const WorldShape& s) { return box_around(s.center, extents_of(s)); }

namespace detail {

inline bool circle_circle(const WorldShape& a, const WorldShape& b) {
  float r = a.half.x + b.half.x;
  return (a.center - b.center).sqr_length() <= r * r;
}

// The circle's centre in the box's own frame, clamped onto the box: the nearest point.
inline bool circle_box(const WorldShape& c, const WorldShape& b) {
  Vec2 d = c.center - b.center;
  float lx = d.x * b.axis.x + d.y * b.axis.y;
  float ly = -d.x * b.axis.y + d.y * b.axis.x;
  // std::max keeps a NaN in its first argument, so a NaN never reads as "inside".
  float qx = std::max(std::fabs(lx) - b.half.x, 0.f);
  float qy = std::max(std::fabs(ly) - b.half.y, 0.f);
  return qx * qx + qy * qy <= c.half.x * c.half.x;
}

// Separating axes: the two axes of each box.
inline bool box_box(const WorldShape& a, const WorldShape& b) {
  Vec2 d = b.center - a.center;
  Vec2 au{a.axis.x, a.axis.y}, av{-a.axis.y, a.axis.x};
  Vec2 bu{b.axis.x, b.axis.y}, bv{-b.axis.y, b.axis.x};
  // |cos| and |sin| of the angle between the boxes, shared by all four axes.
  float c = std::fabs(Vec2::dot(au, bu)), s = std::fabs(Vec2::dot(au, bv));
  // Written as "not within" so that a NaN anywhere counts as separated.
  if (!(std::fabs(Vec2::dot(d, au)) <= a.half.x + c * b.half.x + s * b.half.y)) return false;
  if (!(std::fabs(Vec2::dot(d, av)) <= a.half.y + s * b.half.x + c * b.half.y)) return false;
  if (!(std::fabs(Vec2::dot(d, bu)) <= b.half.x + c * a.half.x + s * a.half.y)) return false;
  return std::fabs(Vec2::dot(d, bv)) <= b.half.y + s * a.half.x + c * a.half.y;
}

}  // namespace detail

inline bool overlap(const WorldShape& a, const WorldShape& b) {
  if (a.kind == WorldShape::Circle)
    return b.kind == WorldShape::Circle ? detail::circle_circle(a, b) : detail::circle_box(a, b);
  return b.kind == WorldShape::Circle ? detail::circle_box(b, a) : detail::box_box(a, b);
}

}  // namespace eng::physics2d
