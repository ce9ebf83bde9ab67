#pragma once
// SnapPoint: one joint place of a snappable object, on a child of it. Its position is the point and its
// forward axis the way it faces; two points join when their kinds are the same, their genders fit and
// neither is taken. While enabled it is offered to every dragged object through the target registry.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Snappable;

enum class SnapGender : int32_t { Any = 0, Male = 1, Female = 2 };

class SnapPoint : public eng::Component {
 public:
  std::string snapType = "Wall";   // kind of joint; compared exactly, case included
  SnapGender gender = SnapGender::Any;
  bool allowSameOwner = false;     // may join a point of its own object
  bool lockWhenSnapped = false;    // a joint on it keeps it taken
  float maxAngleDiff = 45;         // degrees between its forward and the other point's reversed forward
  bool occupied = false;           // taken by a joint: it joins nothing more
  eng::Ref<Snappable> occupiedBy;

  ~SnapPoint() override;

  // The snappable object this point belongs to, taken when the point is created.
  Snappable* Owner() const { return owner_.get(); }

  bool IsCompatibleWith(const SnapPoint* other) const;
  bool PassesAngleCheck(const SnapPoint* other) const;
  // Marks the point taken by `by`, when it locks.
  void Occupy(Snappable* by);
  void Release();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  static void registerNames();
  static void describe(eng::Binder<SnapPoint>& b);

 private:
  eng::Ref<Snappable> owner_;
};

}  // namespace game
