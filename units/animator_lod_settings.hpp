#pragma once
// AnimatorLODSettings: the distance bands of the animation level of detail, a shared content record read by
// the scene's AnimatorLODManager. Each band reaches up to its distance from the camera and says how often a
// character's animator is stepped there and how many bone influences its skinned meshes use.
#include <vector>

#include "engine/render/mesh_renderer.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

struct LodSetting {
  float distance = 0;  // metres: the band reaches up to this distance
  int updateRate = 1;  // the animator is stepped every this many frames
  eng::SkinQuality skinQuality = eng::SkinQuality::Auto;

  static void describe(eng::Binder<LodSetting>& b);
};

class AnimatorLODSettings {
 public:
  std::vector<LodSetting> lodSettings;   // nearest band first
  float maxAccumulatedDeltaTime = 0.12f;  // cap on the time of one animator step; 0: no cap

  AnimatorLODSettings();
  ~AnimatorLODSettings();
  AnimatorLODSettings(const AnimatorLODSettings&) = delete;
  AnimatorLODSettings& operator=(const AnimatorLODSettings&) = delete;

  int LodCount() const { return static_cast<int>(_distances.size()); }
  const std::vector<float>& Distances() const { return _distances; }
  const std::vector<int>& UpdateRates() const { return _updateRates; }
  const std::vector<eng::SkinQuality>& SkinQualities() const { return _skinQualities; }

  // Clamps the bands in place (a negative distance to 0, a rate of 0 or less to 1) and, unless clampOnly,
  // refills the cached arrays from them. Runs when the record is loaded.
  void RebuildCache(bool clampOnly);
  // The first band whose cached distance is at least `distance`, else the last; 0 without bands.
  int GetLodIndex(float distance) const;
  bool IsSortedAscending() const;

  // Tells this record apart from every other one made in this run (the bands' change check uses it).
  int instanceId() const { return instanceId_; }
  // The first record of this class still alive, in creation order; null when there is none.
  static AnimatorLODSettings* first();

  static void describe(eng::Binder<AnimatorLODSettings>& b);

 private:
  std::vector<float> _distances;
  std::vector<int> _updateRates;
  std::vector<eng::SkinQuality> _skinQualities;
  int instanceId_;
};

}  // namespace game
