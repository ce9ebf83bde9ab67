/*
 * Keeps local poses as the source of truth and derives world poses lazily. Setters write local
 * values and call touch(), which marks the world pose stale down the subtree and tells the
 * watches; a world read runs updateWorld(), which refreshes the parents first and then this
 * transform. Two rules carry the scheme: a transform with a current world pose has only current
 * parents, and it is listed in its parent's freshChildren_. World setters convert into the
 * parent's space and end in the same local path.
 */
#include "engine/runtime/transform.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/runtime/internal.hpp"

namespace eng {

namespace {
// Applies scale, then rotation, then translation, by scaling the rotation's columns. With no
// rotation, scale 2 and position (5,0,0), the point (1,0,0) maps to (7,0,0).
Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1.0f);
  return m;
}
float safeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
}  // namespace

// localVersion_ moves on at every call, even when the world pose is already stale and touchWorld()
// returns at once.
void Transform::touch() {
  ++localVersion_;
  touchWorld();
}

void Transform::touchWorld() {
  // A stale pose has not been read since it went stale, and neither has any pose below it (reading one
  // refreshes its parents too): versions, watches and the subtree already say so.
  if (worldDirty_) return;
  ++changeCount_;
  worldDirty_ = true;
  ++version_;
  for (TransformWatch* w = watches_; w; w = w->next_)
    if (!w->pending_) {
      // Set before the call, so further changes stay silent until the watch is cleared.
      w->pending_ = true;
      w->transformMoved();
    }
  for (Transform* c : freshChildren_) prefetch(&c->worldDirty_, 2);
  for (Transform* c : freshChildren_) {
    // The flag and the list are reset together; a child gets listed again when its world pose is
    // next read.
    c->listedFresh_ = false;
    c->touchWorld();
  }
  freshChildren_.clear();
}

void Transform::unlistFresh() {
  if (!listedFresh_) return;
  listedFresh_ = false;
  if (!parent_) return;
  auto& v = parent_->freshChildren_;
  // listedFresh_ guarantees that the search finds this entry. Callers must run this while parent_
  // still names the old parent.
  v.erase(std::find(v.begin(), v.end(), this));
}

Transform::~Transform() {
  while (TransformWatch* w = watches_) {
    watches_ = w->next_;
    // Unlinked fully before the callback, so a watch that follows another transform from
    // transformGone() does not search this dying list. The loop takes the head afresh each time.
    w->watched_ = nullptr;
    w->next_ = nullptr;
    w->transformGone();
  }
}

void TransformWatch::watch(Transform* t) {
  if (t == watched_) return;
  if (watched_) {
    for (TransformWatch** at = &watched_->watches_; *at; at = &(*at)->next_)
      if (*at == this) {
        *at = next_;
        break;
      }
    next_ = nullptr;
  }
  watched_ = t;
  pending_ = false;
  // Stopping here keeps watch(nullptr) from calling transformMoved(), which ~TransformWatch()
  // needs: the derived part that implements it is already gone by then.
  if (!t) return;
  next_ = t->watches_;
  t->watches_ = this;
  pending_ = true;
  transformMoved();
}

void TransformWatch::clear() {
  pending_ = false;
  // Without this read worldDirty_ could stay true, and touchWorld() would return early on the next
  // change without telling the watch.
  if (watched_) watched_->updateWorld();
}

void Transform::updateWorld() const {
  if (!worldDirty_) return;
  const Mat4 local = trs(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->updateWorld();
    localToWorld_ = parent_->localToWorld_ * local;
    // Normalized at each level so that rounding errors do not build up down a deep hierarchy.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    worldScale_ = parent_->worldScale_ * localScale_;
    // A child that went stale through its own change is still listed, so the flag prevents a
    // second entry.
    if (!listedFresh_) {
      parent_->freshChildren_.push_back(const_cast<Transform*>(this));
      listedFresh_ = true;
    }
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldDirty_ = false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  auto it = std::find(v.begin(), v.end(), this);
  v.erase(it);
  // Clamped against the size after removal, so the index is the final position: in A,B,C,D moving
  // B to 2 gives A,C,B,D, and 9 puts it last.
  index = std::clamp(index, 0, int(v.size()));
  v.insert(v.begin() + index, this);
}

// Takes the first child matching each part and never backtracks: with two children "a" of which
// only the second has a "b", "a/b" gives nullptr. An empty path also gives nullptr, and a trailing
// slash is ignored.
Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->object_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

void Transform::linkParent(Transform* parent, bool keepWorldPose) {
  Vec3 wp{0, 0, 0}, ws{1, 1, 1};
  Quat wr{1, 0, 0, 0};
  // The world pose must be read before parent_ changes, since it is derived through the old
  // parent.
  if (keepWorldPose) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (parent_) {
    unlistFresh();
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    if (parent_) {
      localPosition_ = parent_->inverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      const Vec3 ps = parent_->lossyScale();
      // Divides per axis: world scale 6 under parent scale 2 becomes local 3. A parent axis of 0
      // gives 0 instead of a division by zero.
      localScale_ = Vec3(safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z));
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  touch();
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // isChildOf() counts the transform itself, so parenting to itself is refused too; either case
  // would close a loop that the parent walks never leave.
  if (parent && parent->isChildOf(*this)) {
    log::error("Cannot parent \"" + object_->name() + "\" under its own descendant \"" + parent->object_->name() +
               "\"");
    return;
  }
  linkParent(parent, keepWorldPose);
  object_->runtime().impl_->afterReparent(object_);
}

Vec3 Transform::localEulerAngles() const { return math::eulerAngles(localRotation_); }
void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  touch();
}
void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = q;
  touch();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  touch();
}
void Transform::setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::euler(degrees)); }
void Transform::setLocalPose(const Vec3& position, const Quat& rotation) {
  localPosition_ = position;
  localRotation_ = rotation;
  touch();
}

Vec3 Transform::position() const {
  updateWorld();
  return Vec3(localToWorld_[3]);
}
Quat Transform::rotation() const {
  updateWorld();
  return worldRotation_;
}
Vec3 Transform::eulerAngles() const { return math::eulerAngles(rotation()); }
Vec3 Transform::lossyScale() const {
  updateWorld();
  return worldScale_;
}
const Mat4& Transform::localToWorld() const {
  updateWorld();
  return localToWorld_;
}
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}
void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q);
}
void Transform::setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }
// Writes both values before a single touch(), so localVersion_ moves on once rather than twice.
void Transform::setPose(const Vec3& position, const Quat& rotation) {
  if (parent_) {
    localPosition_ = parent_->inverseTransformPoint(position);
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rotation);
  } else {
    localPosition_ = position;
    localRotation_ = rotation;
  }
  touch();
}

Vec3 Transform::forward() const { return rotation() * math::kForward; }
Vec3 Transform::right() const { return rotation() * math::kRight; }
Vec3 Transform::up() const { return rotation() * math::kUp; }
void Transform::setForward(const Vec3& direction) { setRotation(math::lookRotation(direction, math::kUp)); }
void Transform::setUp(const Vec3& direction) { setRotation(math::fromToRotation(math::kUp, direction)); }
void Transform::setRight(const Vec3& direction) { setRotation(math::fromToRotation(math::kRight, direction)); }

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocal() * Vec4(world, 1.0f));
}
Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
Vec3 Transform::transformVector(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 0.0f)); }
// The zero w drops the translation, so only rotation and scale are undone.
Vec3 Transform::inverseTransformVector(const Vec3& world) const {
  return Vec3(worldToLocal() * Vec4(world, 0.0f));
}

// Self turns the delta by rotation only, so scale does not stretch it: a delta of length 1 moves 1
// world unit even at scale 2.
void Transform::translate(const Vec3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}
void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat q = math::euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(glm::normalize(localRotation_ * q));
  else
    setRotation(glm::normalize(q * rotation()));
}
void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  const Quat q = math::angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(glm::normalize(localRotation_ * q));
  else
    setRotation(glm::normalize(q * rotation()));
}
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat q = math::angleAxis(degrees, axis);
  // Turns the offset from the point: position (3,0,0) about (1,0,0) by 180 degrees around Y has
  // offset (2,0,0), which becomes (-2,0,0), giving (-1,0,0).
  setPose(point + q * (position() - point), glm::normalize(q * rotation()));
}
void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
  if (math::sqrMagnitude(d) < 1e-12f) return;
  setRotation(math::lookRotation(d, worldUp));
}
void Transform::lookAt(const Transform& target, const Vec3& worldUp) { lookAt(target.position(), worldUp); }

}  // namespace eng
