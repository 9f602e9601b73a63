#pragma once
#include "SimMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 1.0f / 57.29578f;
// Directions shorter than this count as zero.
constexpr float kTinyLength = 0.00001f;

// Counters kept for good stop at the ends of their range instead of wrapping round.
constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    // Unit vector, or (0, 0) when the vector is too short to have a direction.
    Vec2 Normalized() const {
        float len = Length();
        return len > kTinyLength ? Vec2{x / len, y / len} : Vec2{0, 0};
    }
};

// The canvas every layout, script tap and advert rectangle is measured on; screens of
// other sizes stretch it.
inline constexpr Vec2 kReferenceCanvas{1920, 1080};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3&) const = default;
    Vec2 xy() const { return {x, y}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Angle of a direction in degrees, 0 along +x.
inline float AngleDeg(Vec2 d) {
    return sim::Atan2(d.y, d.x) * kRadToDeg;
}

// Rotation about z by `deg` applied to a point.
inline Vec2 Rotate(Vec2 p, float deg) {
    float r = deg * kDegToRad, c = sim::Cos(r), s = sim::Sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Spherical interpolation between two rotations about z, by the shorter way.
// For rotations about one axis this is a constant-rate turn through the
// smaller angle; t is clamped to [0, 1].
inline float SlerpAngleDeg(float from, float to, float t) {
    t = Clamp01(t);
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return from + delta * t;
}

// Rounding to nearest, halves to the even neighbour.
inline int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace eng
