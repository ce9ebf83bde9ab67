#pragma once
// ArrayModifier: an authoring aid that lays out copies of `source` under a parent, in a row (each copy one
// step further, turned and scaled by one more step) or on an arc facing the parent's origin. Copies carry
// GENERATED_TAG in their names, so a new Generate() replaces exactly the last set.
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ArrayModifier : public eng::Component {
 public:
  enum class Mode : int32_t { Linear = 0, Radial = 1 };

  static constexpr const char* GENERATED_TAG = "__ArrayGen";

  Mode mode = Mode::Linear;
  eng::Ref<eng::Object> source;
  int count = 3;
  bool autoUpdate = true;  // kept for content; layouts are made on request only
  eng::Ref<eng::Object> container;  // the parent of the copies; this object when not set
  eng::Vec3 stepOffset{1, 0, 0};
  eng::Vec3 stepRotation{0, 0, 0};  // degrees
  eng::Vec3 stepScale{1, 1, 1};
  float radius = 2;
  float arcDegrees = 360;
  float startAngle = 0;
  bool drawGizmos = true;  // kept for content; nothing is drawn

  // Removes the last set, then makes `count` copies. Immediate: this runs from tools, outside play.
  void Generate();
  // Removes every copy under the parent at once.
  void Clear();

  static void registerNames();
  static void describe(eng::Binder<ArrayModifier>& b);

 private:
  eng::Object& parentObject();
};

}  // namespace game
