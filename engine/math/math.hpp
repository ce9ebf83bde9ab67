#pragma once
// Vector maths under the game's convention: left-handed, +X right, +Y up, +Z forward, angles in degrees.
// Quaternions are ordinary (Hamilton) quaternions; files and APIs give them as (x, y, z, w) or as Euler.
#include <vector>

#include "engine/math/glm.hpp"

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// RGBA colour, components usually in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  Vec4 vec() const { return {r, g, b, a}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-5f;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

// Quaternion from components in file order (x, y, z, w).
Quat quatXYZW(float x, float y, float z, float w);

// Euler(x, y, z) in degrees = qY(y) * qX(x) * qZ(z): about Z, then X, then Y, all about fixed parent axes.
Quat euler(float x, float y, float z);
Quat euler(const Vec3& degrees);
// Reads the angles back, each in [0, 360). At gimbal lock (|m12| ~ 1) z is 0. Non-unit input is normalised.
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);

// +Z onto forward, +Y as close to up as possible; a zero forward gives identity.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat fromToRotation(const Vec3& from, const Vec3& to);

// Interpolation with the factor clamped to [0, 1].
float lerp(float a, float b, float t);
Vec2 lerp(const Vec2& a, const Vec2& b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Vec4 lerp(const Vec4& a, const Vec4& b, float t);
Color lerp(const Color& a, const Color& b, float t);
float lerpUnclamped(float a, float b, float t);
float lerpAngle(float a, float b, float t);
float inverseLerp(float a, float b, float value);  // clamped to [0, 1]; 0 when a == b
Quat qlerp(const Quat& a, const Quat& b, float t);   // normalised, shortest arc
Quat slerp(const Quat& a, const Quat& b, float t);   // shortest arc
Vec3 slerp(const Vec3& a, const Vec3& b, float t);   // direction and length
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude);

// Angle in degrees between rotations: 0 when |dot| > 0.999999, else 2*acos(min(|dot|, 1)).
float angle(const Quat& a, const Quat& b);
// Unsigned angle in degrees between vectors, 0 when either is near zero.
float angle(const Vec3& from, const Vec3& to);
// Angle from -> to in degrees, negative when the turn is clockwise about axis (left-handed: positive about +Y
// turns +Z toward +X).
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
// Shortest difference target - current in degrees, in (-180, 180].
float deltaAngle(float current, float target);
float repeat(float t, float length);
float pingPong(float t, float length);

float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);

// Critically damped spring; velocity is carried by the caller. maxSpeed < 0 means unlimited.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = -1);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = -1);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = -1);
// Hermite ease between from and to by t in [0, 1].
float smoothstep(float from, float to, float t);

float clamp(float v, float lo, float hi);
int clamp(int v, int lo, int hi);
float clamp01(float v);
bool approximately(float a, float b);

Vec3 normalize(const Vec3& v);  // zero below length 1e-5
Vec2 normalize(const Vec2& v);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);  // v itself for a zero normal
Vec3 project(const Vec3& v, const Vec3& onNormal);
Vec3 reflect(const Vec3& v, const Vec3& normal);
Vec3 clampMagnitude(const Vec3& v, float maxLength);
float distance(const Vec3& a, const Vec3& b);
float sqrMagnitude(const Vec3& v);
float magnitude(const Vec3& v);

// Rotating a vector: q * v.
Vec3 rotate(const Quat& q, const Vec3& v);

// Classic improved Perlin noise in 2-D, remapped to [0, 1] and clamped.
float perlin(float x, float y);

// Float to int, half to even (12.5 -> 12, -2.5 -> -2), in the default rounding mode.
int roundHalfEven(float v);
float roundHalfEvenF(float v);
int truncTowardZero(float v);
int floorToInt(float v);
int ceilToInt(float v);

// Keyed float curve over Hermite segments with in and out tangents, clamped to its end keys.
struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);
  static Curve easeInOut(float t0, float v0, float t1, float v1);
  static Curve linear(float t0, float v0, float t1, float v1);

  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  void addKey(const CurveKey& k);
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace math
}  // namespace eng
