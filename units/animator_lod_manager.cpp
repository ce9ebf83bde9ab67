/*
 * Runs the per-frame animation level of detail for the registered characters. The late step first
 * brings its list, buffers and band tables up to date, then copies each character's box and
 * position into flat arrays. AnimatorLODJob works on those arrays alone, possibly in parallel, and
 * a final serial loop turns its results into AnimatorLOD::Apply calls. Instance names the manager
 * in charge, which characters and cameras look up to reach it.
 */
#include "units/animator_lod_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/app/app.hpp"
#include "engine/content/binder.hpp"
#include "engine/jobs/job_pool.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/runtime/time.hpp"
#include "units/animator_lod.hpp"
#include "units/animator_lod_settings.hpp"

namespace game {

namespace {

constexpr int kBatch = 32;
constexpr int kMinCapacity = 16;

// Smallest power of two not below n: 33 gives 64, 64 stays 64, and anything under 2 gives 1.
int nextPowerOfTwo(int n) {
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Millis as the bands' check counts them: to the nearest integer, halves to even, wrapping like the hash.
std::uint32_t thousandths(float v) {
  const float x = v * 1000.0f;
  // Infinity and NaN have no integer value to convert to, so they count as 0. As for halves,
  // 0.0625 becomes 62.5 and then 62.
  if (!std::isfinite(x)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::nearbyint(static_cast<double>(x))));
}

}  // namespace

void AnimatorLODJob::Execute(int i) const {
  const eng::Vec3 c = boundsCenter[i];
  const eng::Vec3 e = boundsExtents[i];
  bool visible = true;
  for (int p = 0; p < planeCount; ++p) {
    const eng::Vec4 plane = frustumPlanes[p];
    // The box's half-size measured along the plane's normal. The box is out only when even its
    // innermost corner lies behind one plane: for normal (1, 0, 0) and w 0, a centre at x = -3
    // with extent 2 gives -1 and is hidden, while extent 4 gives 1 and stays visible.
    const float reach = std::fabs(plane.x) * e.x + std::fabs(plane.y) * e.y + std::fabs(plane.z) * e.z;
    if (plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w + reach < 0) {
      visible = false;
      break;
    }
  }
  const eng::Vec3 d = anchorPositions[i] - cameraPosition;
  const float sqr = d.x * d.x + d.y * d.y + d.z * d.z;
  // The first band that reaches the anchor wins, so bands must be listed from near to far; beyond
  // them all the last one applies. With distances 10 and 30, an anchor 20 away compares 400 with
  // 100, then 900, and takes band 1; one 50 away also gets band 1.
  int band = lodCount - 1;
  for (int b = 0; b < lodCount; ++b)
    if (lodDistancesSqr[b] >= sqr) {
      band = b;
      break;
    }
  if (band < 0) band = 0;
  outLodIndex[i] = static_cast<std::uint8_t>(band);
  outUpdateRate[i] = lodUpdateRates[band];
  outSkinQuality[i] = lodSkinQualities[band];
  outIsVisible[i] = visible ? 1 : 0;
}

int AnimatorLODManager::SettingsHash(const AnimatorLODSettings* s) {
  std::uint32_t h = 17;
  // A null record adds zeros, and multiplying before each addition makes the order of the bands
  // count.
  h = h * 31u + (s ? static_cast<std::uint32_t>(s->instanceId()) : 0u);
  h = h * 31u + (s ? thousandths(s->maxAccumulatedDeltaTime) : 0u);
  h = h * 31u + (s ? static_cast<std::uint32_t>(s->lodSettings.size()) : 0u);
  if (s)
    for (const LodSetting& band : s->lodSettings) {
      h = h * 31u + thousandths(band.distance);
      h = h * 31u + static_cast<std::uint32_t>(band.updateRate);
      h = h * 31u + static_cast<std::uint32_t>(static_cast<int>(band.skinQuality));
    }
  return static_cast<int>(h);
}

void AnimatorLODManager::Register(AnimatorLOD* lod) {
  if (!lod || lod->isDestroying()) return;
  const eng::Ref<AnimatorLOD> ref(lod);
  // A second entry would make the same character gather its frame time twice.
  if (std::find(_components.begin(), _components.end(), ref) != _components.end()) return;
  _components.push_back(ref);
}

void AnimatorLODManager::Unregister(AnimatorLOD* lod) {
  const eng::Ref<AnimatorLOD> ref(lod);
  _components.erase(std::remove(_components.begin(), _components.end(), ref), _components.end());
}

void AnimatorLODManager::SetTargetCamera(eng::Camera* pCam) { targetCamera = pCam; }

void AnimatorLODManager::onCreate() {
  // The first manager keeps its place; a later one destroys itself before it sets anything up.
  if (Instance && Instance.get() != this) {
    eng::destroy(this);
    return;
  }
  Instance = this;
  _nativePlanes.assign(6, eng::Vec4(0, 0, 0, 0));
}

void AnimatorLODManager::onEnable() {
  // Takes the place back after onDisable gave it up; a duplicate already being destroyed must not
  // claim it.
  if (!Instance && !isDestroying()) Instance = this;
}

void AnimatorLODManager::onDisable() {
  if (Instance.get() == this) Instance.reset();
}

void AnimatorLODManager::onDestroy() {
  if (Instance.get() == this) Instance.reset();
  freeBuffers();
}

void AnimatorLODManager::freeBuffers() {
  // Swapping with an empty temporary releases the memory, which clear() would keep as capacity.
  auto drop = [](auto& v) { std::decay_t<decltype(v)>().swap(v); };
  drop(_centers), drop(_extents), drop(_anchors);
  drop(_outUpdateRate), drop(_outSkinQuality), drop(_outVisible), drop(_outLodIndex);
  drop(_lodDistancesSqr), drop(_lodUpdateRates), drop(_lodSkin);
  drop(_nativePlanes);
  _capacity = 0;
}

void AnimatorLODManager::onLateStep() {
  AnimatorLODSettings* s = settings.get();
  if (!s || s->lodSettings.empty()) return;
  eng::Camera* cam = targetCamera.get();
  if (!cam) cam = eng::Camera::primary();
  if (!cam) return;

  // Walks backwards so that an erase shifts only entries already checked. The loops below that use
  // the references unchecked rely on dead ones being gone.
  for (std::size_t i = _components.size(); i-- > 0;)
    if (!_components[i]) _components.erase(_components.begin() + static_cast<std::ptrdiff_t>(i));
  const int count = static_cast<int>(_components.size());
  if (count == 0) return;

  // Buffers grow but don't shrink here: 5 characters get 16 slots, 40 get 64. Only the first count
  // entries are in use.
  if (_capacity < count || _centers.empty()) {
    _capacity = nextPowerOfTwo(std::max(count, kMinCapacity));
    const auto n = static_cast<std::size_t>(_capacity);
    std::vector<eng::Vec3>(n, eng::Vec3(0, 0, 0)).swap(_centers);
    std::vector<eng::Vec3>(n, eng::Vec3(0, 0, 0)).swap(_extents);
    std::vector<eng::Vec3>(n, eng::Vec3(0, 0, 0)).swap(_anchors);
    std::vector<int>(n, 0).swap(_outUpdateRate);
    std::vector<int>(n, 0).swap(_outSkinQuality);
    std::vector<std::uint8_t>(n, 0).swap(_outVisible);
    std::vector<std::uint8_t>(n, 0).swap(_outLodIndex);
  }

  const int hash = SettingsHash(s);
  // The empty check forces a build when the hash matches but the tables hold nothing, as after
  // freeBuffers, which leaves the hash alone.
  if (hash != _settingsHash || _lodDistancesSqr.empty()) {
    const std::size_t n = std::max<std::size_t>(s->lodSettings.size(), 1);
    std::vector<float>(n, 0.0f).swap(_lodDistancesSqr);
    std::vector<int>(n, 1).swap(_lodUpdateRates);
    std::vector<int>(n, 0).swap(_lodSkin);
    for (std::size_t i = 0; i < s->lodSettings.size(); ++i) {
      const LodSetting& band = s->lodSettings[i];
      // Clamped before squaring, since -5 would otherwise turn into a reach of 25 squared units.
      const float d = band.distance < 0 ? 0 : band.distance;
      _lodDistancesSqr[i] = d * d;
      // A rate of at least 1 also keeps the modulo below from dividing by zero.
      _lodUpdateRates[i] = band.updateRate < 2 ? 1 : band.updateRate;
      _lodSkin[i] = static_cast<int>(band.skinQuality);
    }
    _settingsHash = hash;
  }

  const int frame = eng::Time::frameCount();
  if (refreshBoundsOccasionally && boundsRefreshEveryNFrames > 0 && frame % boundsRefreshEveryNFrames == 0)
    for (const auto& ref : _components) ref.get()->RecalculateCachedBounds();

  _managedPlanes = cam->frustumPlanes();
  if (_nativePlanes.size() != 6) _nativePlanes.assign(6, eng::Vec4(0, 0, 0, 0));
  // The normal goes to x, y, z and the distance to w, the layout Execute's plane test expects.
  for (std::size_t p = 0; p < 6; ++p)
    _nativePlanes[p] = eng::Vec4(_managedPlanes[p].normal, _managedPlanes[p].distance);

  for (int i = 0; i < count; ++i) {
    AnimatorLOD* lod = _components[static_cast<std::size_t>(i)].get();
    const eng::Bounds& box = lod->GetCachedBounds();
    _centers[static_cast<std::size_t>(i)] = box.center;
    _extents[static_cast<std::size_t>(i)] = box.extents;
    _anchors[static_cast<std::size_t>(i)] = lod->GetDistanceAnchorPosition();
  }

  AnimatorLODJob job;
  job.cameraPosition = cam->transform().position();
  job.frustumPlanes = _nativePlanes.data();
  job.planeCount = static_cast<int>(_nativePlanes.size());
  job.boundsCenter = _centers.data();
  job.boundsExtents = _extents.data();
  job.anchorPositions = _anchors.data();
  job.lodDistancesSqr = _lodDistancesSqr.data();
  job.lodUpdateRates = _lodUpdateRates.data();
  job.lodSkinQualities = _lodSkin.data();
  job.lodCount = static_cast<int>(_lodDistancesSqr.size());
  job.outUpdateRate = _outUpdateRate.data();
  job.outSkinQuality = _outSkinQuality.data();
  job.outIsVisible = _outVisible.data();
  job.outLodIndex = _outLodIndex.data();
  eng::JobPool* pool = eng::service<eng::JobPool>();
  (pool ? *pool : eng::JobPool::inlinePool()).parallelFor(count, kBatch, [&job](int begin, int end) {
    // Job lives on this stack frame and its outputs are read right after, so the loop has to
    // finish before parallelFor returns. Each index writes only its own slots, so batches need no
    // lock.
    for (int i = begin; i < end; ++i) job.Execute(i);
  });

  AnimatorLOD::LodApply apply;
  apply.deltaTime = eng::Time::deltaTime();
  apply.maxAccumulatedDeltaTime = s->maxAccumulatedDeltaTime;
  for (int i = 0; i < count; ++i) {
    AnimatorLOD* lod = _components[static_cast<std::size_t>(i)].get();
    if (!lod || !lod->animator) continue;
    const auto at = static_cast<std::size_t>(i);
    const int rate = std::max(_outUpdateRate[at], 1);
    const int f = lod->frameOffset + frame;
    // With rate 4 and offset 5, frame 3 gives 8 and steps, as does frame 7.
    bool tick = f % rate == 0;
    const bool visible = _outVisible[at] != 0;
    // A hidden character must meet both intervals, so it steps at their least common multiple:
    // with 20 here, rate 4 steps every 20 frames and rate 3 every 60. Values below 2 leave the
    // band's rate alone.
    if (!visible && notVisibleTickEveryNFrames >= 2) tick = tick && f % notVisibleTickEveryNFrames == 0;
    apply.updateRate = rate;
    apply.skinQuality = static_cast<eng::SkinQuality>(_outSkinQuality[at]);
    apply.isVisible = visible;
    apply.shouldTickThisFrame = tick;
    // Called on frames without a step too, so that the time is gathered and a new skin quality
    // still arrives.
    lod->Apply(apply);
  }
}

void AnimatorLODManager::describe(eng::Binder<AnimatorLODManager>& b) {
  using M = AnimatorLODManager;
  b.base<eng::Component>()
      .field("settings", &M::settings)
      .field("targetCamera", &M::targetCamera)
      .field("refreshBoundsOccasionally", &M::refreshBoundsOccasionally)
      .field("boundsRefreshEveryNFrames", &M::boundsRefreshEveryNFrames)
      .field("notVisibleTickEveryNFrames", &M::notVisibleTickEveryNFrames)
      .field("_capacity", &M::_capacity)
      .field("_settingsHash", &M::_settingsHash);
}

}  // namespace game
