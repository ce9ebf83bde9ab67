/*
 * Evaluates a float curve by cubic Hermite interpolation between time-sorted keys. Construction
 * sorts the keys and later insertions keep that order, which the binary search in evaluation
 * relies on. Times at or beyond an end read that end key's value, so interpolation runs only
 * between two real neighbours.
 */
#include <algorithm>
#include <cmath>

#include "engine/math/math.hpp"

namespace eng::math {

namespace {

bool earlier(const CurveKey& a, const CurveKey& b) { return a.time < b.time; }

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void Curve::addKey(const CurveKey& k) {
  // Lands after any keys with the same time, matching the stable sort in the constructor; the last
  // of them then starts the next segment.
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), k, earlier), k);
}

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (!(t > keys_.front().time)) return keys_.front().value;  // NaN reads the first key too
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; t lies in [k0.time, k1.time).
  const auto it = std::upper_bound(keys_.begin(), keys_.end(), CurveKey{t, 0, 0, 0}, earlier);
  const CurveKey& k1 = *it;
  const CurveKey& k0 = *(it - 1);
  // Positive even with duplicate times, since k0.time <= t < k1.time, so the division below cannot
  // hit zero.
  const float span = k1.time - k0.time;
  // An infinite tangent marks a stepped segment that holds its start value.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace eng::math
