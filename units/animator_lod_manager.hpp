#pragma once
// AnimatorLODManager: the scene's animation level of detail. Once per frame, after all per-frame updates, it
// decides for every registered AnimatorLOD whether it lies in the camera's view, which distance band of the
// settings it is in, how often its animator is stepped and which skin quality its meshes use. The decision
// per character is one parallel loop (AnimatorLODJob) over persistent buffers, finished within the pass.
#include <cstdint>
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/render/view_math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
}  // namespace eng

namespace game {

class AnimatorLOD;
class AnimatorLODSettings;

// One index of the parallel loop reads the shared inputs and writes only its own entry of each output.
struct AnimatorLODJob {
  eng::Vec3 cameraPosition{0, 0, 0};
  const eng::Vec4* frustumPlanes = nullptr;
  int planeCount = 0;
  const eng::Vec3* boundsCenter = nullptr;
  const eng::Vec3* boundsExtents = nullptr;
  const eng::Vec3* anchorPositions = nullptr;
  const float* lodDistancesSqr = nullptr;
  const int* lodUpdateRates = nullptr;
  const int* lodSkinQualities = nullptr;
  int lodCount = 0;
  int* outUpdateRate = nullptr;
  int* outSkinQuality = nullptr;
  std::uint8_t* outIsVisible = nullptr;
  std::uint8_t* outLodIndex = nullptr;

  void Execute(int i) const;
};

class AnimatorLODManager : public eng::Component {
 public:
  static inline eng::Ref<AnimatorLODManager> Instance;

  eng::Asset<AnimatorLODSettings> settings;
  eng::Ref<eng::Camera> targetCamera;  // the main camera when unset
  bool refreshBoundsOccasionally = true;
  int boundsRefreshEveryNFrames = 15;
  int notVisibleTickEveryNFrames = 20;

  std::vector<eng::Ref<AnimatorLOD>> _components;
  int _capacity = 0;  // size of the per-character buffers
  std::vector<eng::Vec4> _nativePlanes;  // normal and distance of each frustum plane
  eng::FrustumPlanes _managedPlanes;
  std::vector<eng::Vec3> _centers, _extents, _anchors;
  std::vector<float> _lodDistancesSqr;
  std::vector<int> _lodUpdateRates;
  std::vector<int> _lodSkin;
  int _settingsHash = 0;
  std::vector<int> _outUpdateRate;
  std::vector<int> _outSkinQuality;
  std::vector<std::uint8_t> _outVisible;
  std::vector<std::uint8_t> _outLodIndex;

  // Adds a live component not listed yet.
  void Register(AnimatorLOD* lod);
  void Unregister(AnimatorLOD* lod);
  void SetTargetCamera(eng::Camera* pCam);

  // The bands' change check: wrapping 32-bit arithmetic over the record's identity, cap and bands.
  static int SettingsHash(const AnimatorLODSettings* s);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onLateStep() override;

  static void describe(eng::Binder<AnimatorLODManager>& b);

 private:
  void freeBuffers();
};

}  // namespace game
