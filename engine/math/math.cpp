// Scalar and vector helpers, angles, interpolation and damping.
#include "engine/math/math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::math {

namespace {

// Smallest positive float: a squared length below it can only be exactly zero.
constexpr float kTinyFloat = std::numeric_limits<float>::denorm_min();

// Direction a turned toward direction b by `radians` about their common normal (both unit length).
Vec3 turnToward(const Vec3& a, const Vec3& b, float radians) {
  Vec3 axis = glm::cross(a, b);
  if (glm::dot(axis, axis) < 1e-12f) {
    // Parallel or opposite: any normal of a will do; keep it horizontal when possible.
    axis = glm::cross(kUp, a);
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::cross(kRight, a);
  }
  // A zero axis would normalise to NaN, hence the fallbacks above; with opposite inputs they
  // decide which way round the half turn goes.
  return glm::angleAxis(radians, glm::normalize(axis)) * a;
}

}  // namespace

// ---- scalars ----

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }

bool approximately(float a, float b) {
  // The tolerance scales with the larger magnitude: around 1000 it is 0.001, so 1000 and 1000.0005
  // match, while 0 and 1e-6 do not. The second term keeps two zeros equal, as the comparison is
  // strict. NaN, and infinity against itself, give false.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * kTinyFloat);
}

float repeat(float t, float length) {
  if (!(length > 0)) return 0;
  // fmod keeps the sign of t, so the next step lifts negatives: t = -30 with length 360 gives -30,
  // then 330.
  float r = std::fmod(t, length);  // exact, unlike t - floor(t / length) * length
  if (r < 0) r += length;
  if (r >= length) r = 0;  // a tiny negative remainder can round up to length
  // Adding zero turns -0 into +0, which fmod returns for a negative multiple such as -360 over
  // 360.
  return r + 0.0f;
}

float pingPong(float t, float length) {
  if (!(length > 0)) return 0;
  // One cycle is up and back, hence twice the length: t = 5 with length 3 gives r = 5 and returns
  // 3 - |5 - 3| = 1.
  const float r = repeat(t, 2 * length);
  return length - std::fabs(r - length);
}

float deltaAngle(float current, float target) {
  // From 350 to 10 the raw -340 becomes 20; from 10 to 350 the raw 340 becomes -20 below. Exactly
  // half a turn stays +180.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float moveTowards(float current, float target, float maxDelta) {
  // Returning the target itself prevents overshoot and rounding drift. A negative maxDelta fails
  // this test and moves the value away from the target.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  const float d = deltaAngle(current, target);
  if (std::fabs(d) <= maxDelta) return target;
  // Steps along the short way without wrapping: 350 toward 10 by 15 gives 365, while a step of 20
  // or more returns the target as passed, 10.
  return moveTowards(current, current + d, maxDelta);
}

// The clamped forms return the ends exactly: a + (b - a) * 1 can miss b by a rounding step.
float lerp(float a, float b, float t) {
  // Written as a negation so that a NaN factor gives a.
  if (!(t > 0)) return a;
  if (t >= 1) return b;
  return lerpUnclamped(a, b, t);
}
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The result is not wrapped: from 350 to 10 at t = 1 it is 370.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float inverseLerp(float a, float b, float value) {
  // Guards the division. Reversed ends still work: a = 10, b = 0, value = 4 gives -6 / -10 = 0.6.
  if (a == b) return 0;
  return clamp01((value - a) / (b - a));
}

float smoothstep(float from, float to, float t) {
  t = clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return to * t + from * (1.0f - t);
}

// ---- vectors ----

Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
}
Color lerp(const Color& a, const Color& b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

float sqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
float magnitude(const Vec3& v) { return std::sqrt(glm::dot(v, v)); }
float distance(const Vec3& a, const Vec3& b) { return magnitude(b - a); }

Vec3 normalize(const Vec3& v) {
  const float len = magnitude(v);
  return len > kEpsilon ? v / len : Vec3();
}

Vec2 normalize(const Vec2& v) {
  const float len = std::sqrt(glm::dot(v, v));
  return len > kEpsilon ? v / len : Vec2();
}

Vec3 project(const Vec3& v, const Vec3& onNormal) {
  // Dividing by the squared length lets onNormal have any non-zero length.
  const float sq = glm::dot(onNormal, onNormal);
  if (sq < kTinyFloat) return Vec3();
  return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
  const float sq = glm::dot(planeNormal, planeNormal);
  if (sq < kTinyFloat) return v;
  return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

// Expects a unit normal; unlike the projections above, it does not divide by the squared length.
Vec3 reflect(const Vec3& v, const Vec3& normal) { return v - 2.0f * glm::dot(normal, v) * normal; }

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
  const float sq = glm::dot(v, v);
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = magnitude(d);
  // The zero-distance test matters when maxDelta is negative, where the first test fails and the
  // division below would be by zero.
  if (dist <= maxDelta || dist == 0) return target;
  return current + d * (maxDelta / dist);
}

float angle(const Vec3& from, const Vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine just past 1 in magnitude, where acos returns NaN, so it is
  // clamped first.
  return std::acos(clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float a = angle(from, to);
  // The axis supplies only the sign, not a plane to measure in. Parallel and opposite vectors have
  // a zero cross product, so a half turn comes out as +180.
  return glm::dot(glm::cross(from, to), axis) < 0 ? -a : a;
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  const float la = magnitude(a);
  const float lb = magnitude(b);
  // A near-zero vector has no usable direction, so the components are blended instead.
  if (!(la > kEpsilon) || !(lb > kEpsilon)) return lerp(a, b, t);
  const Vec3 da = a / la;
  const Vec3 db = b / lb;
  const float theta = std::acos(clamp(glm::dot(da, db), -1.0f, 1.0f));
  return turnToward(da, db, theta * t) * (la + (lb - la) * t);
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude) {
  const float lc = magnitude(current);
  const float lt = magnitude(target);
  if (!(lc > kEpsilon) || !(lt > kEpsilon)) return moveTowards(current, target, maxMagnitude);
  const Vec3 dc = current / lc;
  const Vec3 dt = target / lt;
  const float theta = std::acos(clamp(glm::dot(dc, dt), -1.0f, 1.0f));
  // Length and direction move under separate limits: from length 2 toward 5 with maxMagnitude 1
  // the result has length 3, however far it turns.
  const float len = moveTowards(lc, lt, maxMagnitude);
  if (theta <= maxRadians) return dt * len;
  return turnToward(dc, dt, maxRadians) * len;
}

// ---- quaternions ----

float angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. The cutoff below
  // reads rotations less than about 0.16 degrees apart as equal.
  const float d = std::fabs(glm::dot(a, b));
  if (d > 0.999999f) return 0;
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat qlerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // Flipping b when the dot product is negative keeps the blend on the shorter arc.
  const Quat bb = glm::dot(a, b) < 0 ? -b : b;
  const Quat r = a * (1.0f - t) + bb * t;
  const float len = glm::length(r);
  return len > 0 ? r / len : Quat();
}

Quat slerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  float d = glm::dot(a, b);
  Quat bb = b;
  if (d < 0) {
    d = -d;
    bb = -b;
  }
  // This also catches a dot product rounded above 1, so acos below stays in its domain.
  if (d > 1.0f - 1e-6f) return qlerp(a, bb, t);  // too close for sin(theta) to divide by
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const Quat r = a * (std::sin((1.0f - t) * theta) / s) + bb * (std::sin(t * theta) / s);
  return glm::normalize(r);
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float full = angle(from, to);
  if (full == 0) return to;
  // The fraction of the arc allowed: 90 degrees apart with maxDegrees 30 gives t = 1/3. A negative
  // limit gives a negative t, which slerp clamps to 0, so the rotation stays put.
  const float t = std::min(1.0f, maxDegrees / full);
  if (t >= 1.0f) return to;  // land exactly, not on slerp's rounding of it
  return slerp(from, to, t);
}

// ---- damping ----

// Critically damped spring, integrated with the usual rational approximation of exp(-omega * dt).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  // With no time passed, velocity is left as it was too.
  if (!(dt > 0)) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float goal = target;
  if (maxSpeed >= 0) {
    // Caps how far away the spring sees its target. From 0 toward 100 with smoothTime 0.5 and
    // maxSpeed 10, change goes from -100 to -5, so this step pulls toward shifted = 5; goal keeps
    // the real 100 for the overshoot test.
    const float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
  }
  const float shifted = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = shifted + (change + temp) * decay;
  // Never step past the goal. Starting on it with some speed coasts off and comes back, either way alike.
  if ((goal - current) * (out - goal) > 0) {
    out = goal;
    velocity = 0;
  }
  return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  // Re-expresses the target within half a turn of current, so the spring takes the short way. The
  // result is not wrapped, which keeps it continuous from step to step.
  return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt, maxSpeed);
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  if (!(dt > 0)) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  // Limits the length of the offset rather than each component, so the pull keeps its direction.
  if (maxSpeed >= 0) change = clampMagnitude(change, maxSpeed * smoothTime);
  const Vec3 shifted = current - change;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  Vec3 out = shifted + (change + temp) * decay;
  // A positive dot product means the step ended beyond the target as seen from current.
  if (glm::dot(target - current, out - target) > 0) {
    out = target;
    velocity = Vec3();
  }
  return out;
}

// ---- rounding ----

namespace {

int toInt(float r) {
  // r is already integral; saturate instead of the undefined out-of-range conversion.
  if (std::isnan(r)) return 0;
  // 2^31 is exact as a float but the largest int is not, so the test uses >=. The lower bound
  // -2^31 fits an int, so that test is strict.
  if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (r < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

}  // namespace

// nearbyint follows the current floating-point rounding mode; halves go to even only while that is
// the default.
float roundHalfEvenF(float v) { return std::nearbyint(v); }
int roundHalfEven(float v) { return toInt(std::nearbyint(v)); }
// The three differ on negatives and fractions: -1.5 gives -1 here, -2 from floorToInt and -1 from
// ceilToInt; 1.5 gives 1, 1 and 2.
int truncTowardZero(float v) { return toInt(std::trunc(v)); }
int floorToInt(float v) { return toInt(std::floor(v)); }
int ceilToInt(float v) { return toInt(std::ceil(v)); }

}  // namespace eng::math
