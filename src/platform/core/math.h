// Vectors, quaternions and colours of the play plane (x-y, headings about z).
#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

// Works out positions, headings and colours in plain float values: arithmetic operators return a
// new value, and the compound assignments are written in terms of them. Angles go in and out in
// degrees, and these constants convert them just around the trigonometric calls. Quat builds on
// Vec3: euler() multiplies three angle_axis() turns, euler_angles() takes such a product apart
// again, and rotate_towards() measures with angle() and then turns with slerp(). Rotating a vector
// and inverse() both expect a unit quaternion.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  // Exact comparison of floats with no tolerance, so two results that differ by rounding are
  // unequal.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  constexpr float sqr_length() const { return x * x + y * y; }
  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  Vec2 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec2{};
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed where a Vec3 is wanted and lands at z = 0.
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqr_length() const { return x * x + y * y + z * z; }
  // Zero for vectors too short to have a direction, so followers never divide by zero.
  Vec3 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  static Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
  // Returns target itself once it is within reach, so repeated steps arrive exactly instead of
  // hovering around it. From x = 0 to x = 10 with max_delta 3 the result is 3. The test for l == 0
  // keeps a negative max_delta from dividing by zero.
  static Vec3 move_towards(Vec3 cur, Vec3 target, float max_delta) {
    Vec3 d = target - cur;
    float l = d.length();
    if (l <= max_delta || l == 0.f) return target;
    return cur + d / l * max_delta;
  }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Rotation as a unit quaternion. Euler angles are degrees applied z, then x, then y,
// the convention scene data and headings use.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  constexpr bool operator==(const Quat&) const = default;

  // The axis may have any usable length, as it is normalised here. A quaternion holds half the
  // angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
  static Quat angle_axis(float deg, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  static Quat euler(float ex, float ey, float ez) {
    return angle_axis(ey, {0, 1, 0}) * angle_axis(ex, {1, 0, 0}) * angle_axis(ez, {0, 0, 1});
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  static Quat z_rotation(float deg) { return angle_axis(deg, {0, 0, 1}); }

  // In a * b the turn b is applied first and a second, which is why euler() writes its z factor
  // last.
  constexpr Quat operator*(const Quat& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Same result as q * v * inverse(q) for a unit quaternion, with fewer multiplications. For 90
  // degrees about z and v = (1, 0, 0): t = (0, 1.414, 0), t * w = (0, 1, 0) and cross(u, t) = (-1,
  // 0, 0), which add up to (0, 1, 0).
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.f;
    return v + t * w + Vec3::cross(u, t);
  }
  // Negating the vector part inverts a quaternion of length 1; for another length the result would
  // also need dividing by the squared length.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return {};
    return {x / l, y / l, z / l, w / l};
  }
  static constexpr float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations.
  static float angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cap at 1 keeps rounding from
    // pushing acos out of its domain, and differences below roughly 0.16 degrees read as exactly
    // 0.
    float d = std::min(std::fabs(dot(a, b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
  }
  static Quat slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    float d = dot(a, b);
    // Flipping the sign of b leaves its rotation unchanged but makes the blend take the shorter
    // way round.
    if (d < 0) {
      b = {-b.x, -b.y, -b.z, -b.w};
      d = -d;
    }
    // For nearly equal rotations sin(th) is close to zero and the division below would lose
    // precision, so blend linearly and restore unit length.
    if (d > 0.9995f) {
      return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                  a.w + (b.w - a.w) * t}
          .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
  // Turns from towards to by at most max_deg degrees, never past it.
  static Quat rotate_towards(Quat from, Quat to, float max_deg) {
    float a = angle(from, to);
    // Also keeps the division below from seeing zero. With 90 degrees to go and max_deg 30, slerp
    // gets t = 1/3.
    if (a == 0.f) return to;
    return slerp(from, to, std::min(1.f, max_deg / a));
  }
  // Euler angles in degrees, each in [0, 360).
  Vec3 euler_angles() const {
    // Inverse of euler(): q = qy * qx * qz.
    float sinx = 2.f * (w * x - y * z);
    sinx = std::clamp(sinx, -1.f, 1.f);
    float ex, ey, ez;
    // With x at 90 or -90 degrees, the y and z turns act about the same axis and cannot be told
    // apart. z is set to 0 and y carries both: euler(90, 30, 10) comes back as (90, 20, 0).
    if (std::fabs(sinx) > 0.99999f) {
      ex = std::copysign(90.f, sinx);
      ez = 0;
      ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z)) * kRad2Deg;
    } else {
      ex = std::asin(sinx) * kRad2Deg;
      ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y)) * kRad2Deg;
      ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z)) * kRad2Deg;
    }
    // fmod keeps the sign, so -90 becomes 270. A tiny negative angle plus 360 can round to 360
    // itself, which the last test brings back to 0.
    auto wrap = [](float a) {
      a = std::fmod(a, 360.f);
      if (a < 0) a += 360.f;
      if (a >= 360.f) a -= 360.f;
      return a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static Color lerp(Color p, Color q, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
  }
};

// Angle helpers in degrees.
inline float delta_angle(float from, float to) {
  // The signed short way round, within -180 to 180. From 350 to 10, fmod gives -340, and adding
  // 360 yields 20.
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

}  // namespace eng
