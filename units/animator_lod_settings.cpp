/*
 * Copies the loaded distance bands into three parallel arrays, which the lookups read in place of
 * the bands themselves. A change to lodSettings therefore reaches LodCount, GetLodIndex and
 * IsSortedAscending only after RebuildCache(false), which the binder's load hook calls. The
 * constructor and destructor keep a process-wide list of living records, and first() returns its
 * front.
 */
#include "units/animator_lod_settings.hpp"

#include <algorithm>

#include "engine/content/binder.hpp"

namespace game {

namespace {

// Never destroyed: records may outlive static destruction (the content keeps them to the end of the process).
std::vector<AnimatorLODSettings*>& liveSettings() {
  static auto* all = new std::vector<AnimatorLODSettings*>;
  return *all;
}

// Counts from 1, so no record gets 0, and the number of a destroyed record is not handed out
// again, as its address might be.
int nextInstanceId() {
  static int next = 0;
  return ++next;
}

}  // namespace

AnimatorLODSettings::AnimatorLODSettings() : instanceId_(nextInstanceId()) { liveSettings().push_back(this); }

AnimatorLODSettings::~AnimatorLODSettings() {
  auto& all = liveSettings();
  // Erasing keeps the order of the others, so the front stays the oldest living record.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

AnimatorLODSettings* AnimatorLODSettings::first() {
  const auto& all = liveSettings();
  return all.empty() ? nullptr : all.front();
}

void AnimatorLODSettings::RebuildCache(bool clampOnly) {
  for (LodSetting& band : lodSettings) {
    if (band.distance < 0) band.distance = 0;
    if (band.updateRate <= 0) band.updateRate = 1;
  }
  // After a clamp-only call the arrays still hold the values of the last full rebuild.
  if (clampOnly) return;
  const std::size_t n = lodSettings.size();
  if (_distances.size() != n) _distances.assign(n, 0.0f);
  if (_updateRates.size() != n) _updateRates.assign(n, 1);
  if (_skinQualities.size() != n) _skinQualities.assign(n, eng::SkinQuality::Auto);
  for (std::size_t i = 0; i < n; ++i) {
    _distances[i] = lodSettings[i].distance;
    _updateRates[i] = lodSettings[i].updateRate;
    _skinQualities[i] = lodSettings[i].skinQuality;
  }
}

// With cached distances 10, 30 and 60, a distance of 10 gives 0, 10.5 gives 1 and 100 gives 2. The
// first match wins, so the result is the nearest fitting band only while the distances ascend.
int AnimatorLODSettings::GetLodIndex(float distance) const {
  const int n = LodCount();
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i)
    if (_distances[static_cast<std::size_t>(i)] >= distance) return i;
  return n - 1;
}

// Equal neighbours pass, and so do an empty array and a single band.
bool AnimatorLODSettings::IsSortedAscending() const {
  for (std::size_t i = 1; i < _distances.size(); ++i)
    if (_distances[i] < _distances[i - 1]) return false;
  return true;
}

void LodSetting::describe(eng::Binder<LodSetting>& b) {
  b.field("distance", &LodSetting::distance)
      .field("updateRate", &LodSetting::updateRate)
      .field("skinQuality", &LodSetting::skinQuality);
}

void AnimatorLODSettings::describe(eng::Binder<AnimatorLODSettings>& b) {
  b.field("lodSettings", &AnimatorLODSettings::lodSettings)
      .field("maxAccumulatedDeltaTime", &AnimatorLODSettings::maxAccumulatedDeltaTime)
      .onLoad([](AnimatorLODSettings& s) { s.RebuildCache(false); });
}

}  // namespace game
