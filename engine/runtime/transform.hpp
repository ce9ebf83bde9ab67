#pragma once
// Pose of an object: local position, rotation and scale under its parent, with the world pose derived.
//
// The world pose is cached and recomputed on read after a change to this transform or any parent.
// version() moves on the first such change after the world pose was last read, so a service that mirrors
// poses and reads the pose whenever it takes up a new version can compare versions instead of copying every
// transform each step. A TransformWatch goes further: it is told of that first change, so a mirror keeps a
// list of what moved instead of comparing every transform it follows.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

class Object;
class Transform;

enum class Space { Self, World };

// Follows one transform for a mirror of world poses. On the first change of the transform's world pose
// (its own or a parent's) after the watch was last cleared, transformMoved() is called, once. clear() takes
// the change up and reads the world pose, which is what lets the next change call again. When the
// transform goes, transformGone() is called and the watch follows nothing from then on.
class TransformWatch {
 public:
  TransformWatch() = default;
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;

  // Follows `t` (nullptr: nothing). A newly followed transform counts as moved.
  void watch(Transform* t);
  Transform* watched() const { return watched_; }
  void clear();
  // clear() for a mirror that reads the world pose right after (whenever its version moved on): the read it
  // makes anyway is the one that lets the next change call again.
  void clearBeforeRead() { pending_ = false; }

 protected:
  ~TransformWatch() { watch(nullptr); }
  virtual void transformMoved() = 0;
  virtual void transformGone() {}

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformWatch* next_ = nullptr;
  bool pending_ = false;
};

class Transform {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  Object& object() const { return *object_; }

  // --- Hierarchy ------------------------------------------------------------------------------------
  Transform* parent() const { return parent_; }
  // keepWorldPose: the world pose stays and the local values are recomputed; otherwise the local values
  // stay and the object moves with its new parent. A parent inside this transform's subtree is refused.
  void setParent(Transform* parent, bool keepWorldPose = true);
  void detach(bool keepWorldPose = true) { setParent(nullptr, keepWorldPose); }
  size_t childCount() const { return children_.size(); }
  Transform* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  // True when this is `other` or lies below it.
  bool isChildOf(const Transform& other) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Descendant by a path of names "a/b/c" from this transform's direct children; nullptr if none.
  Transform* find(std::string_view path) const;

  // --- Local pose -----------------------------------------------------------------------------------
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const;  // each angle in [0, 360)
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees);
  void setLocalPose(const Vec3& position, const Quat& rotation);

  // --- World pose -----------------------------------------------------------------------------------
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const;  // each angle in [0, 360)
  // World scale as a vector; exact without rotated non-uniform scales in the parents, else approximate.
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees);
  void setPose(const Vec3& position, const Quat& rotation);
  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;

  Vec3 forward() const;  // world +Z of this transform
  Vec3 right() const;
  Vec3 up() const;
  // Turns so that +Z points along `direction` with +Y as close to world up as possible.
  void setForward(const Vec3& direction);
  void setUp(const Vec3& direction);
  void setRight(const Vec3& direction);

  // --- Conversions ----------------------------------------------------------------------------------
  Vec3 transformPoint(const Vec3& local) const;        // position, rotation and scale
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;    // rotation only; length kept
  Vec3 inverseTransformDirection(const Vec3& world) const;
  Vec3 transformVector(const Vec3& local) const;       // rotation and scale
  Vec3 inverseTransformVector(const Vec3& world) const;

  // --- Motion ---------------------------------------------------------------------------------------
  void translate(const Vec3& delta, Space space = Space::Self);
  // Euler degrees (z, then x, then y), about own axes (Self) or the world's (World).
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  // Rotates position and orientation about a world point and world axis.
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& target, const Vec3& worldUp = math::kUp);
  void lookAt(const Transform& target, const Vec3& worldUp = math::kUp);

  // Moves on when the world pose of this transform may have changed since it was last read.
  uint32_t version() const { return version_; }
  // Moves on whenever any transform of the process changes, so a mirror can skip comparing versions when
  // nothing moved since it last looked.
  static uint64_t changeCount() { return changeCount_; }
  // Moves on whenever this transform's own local values or its parent change, not when a parent moves:
  // while it stays, the pose relative to the parent is the same.
  uint32_t localVersion() const { return localVersion_; }

 private:
  friend class Object;
  friend class Runtime;
  friend class TransformWatch;
  explicit Transform(Object* owner) : object_(owner) {}
  void touch();  // local change: this subtree's world pose is stale
  void touchWorld();
  void updateWorld() const;
  void linkParent(Transform* parent, bool keepWorldPose);

  void unlistFresh();

  // Laid out by use: the local pose and what a world update reads, then the world matrix, right after
  // it what a position read and a change touch, so that those take one or two cache lines.
  Object* object_;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint32_t localVersion_ = 1;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable Mat4 localToWorld_{1.0f};
  mutable bool worldDirty_ = true;
  mutable bool listedFresh_ = false;  // in the parent's freshChildren_
  uint32_t version_ = 1;
  TransformWatch* watches_ = nullptr;
  // Children whose world pose was read since it last went stale (some may have gone stale on their own
  // since): the only ones a change here must tell, as every other child is stale with its subtree.
  mutable std::vector<Transform*> freshChildren_;
  Transform* parent_ = nullptr;
  inline static uint64_t changeCount_ = 0;
};

}  // namespace eng
