/*
 * Builds a row or arc of copies from one source object. Generate() first clears the tagged copies
 * under the parent, then instantiates, resets, names and places each new one; the tag in the name
 * is the only link between a copy and its later removal.
 */
#include "core/array_modifier.hpp"

#include <cmath>
#include <string>

#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {

namespace {
// A zero scale step would flatten every copy after the first; it counts as no step.
float scaleFactor(float step, int i) {
  // A step of 2 gives factors 1, 2, 4 for copies 0, 1, 2.
  return eng::math::approximately(step, 0) ? 1.0f : std::pow(step, static_cast<float>(i));
}
}  // namespace

eng::Object& ArrayModifier::parentObject() {
  if (eng::Object* c = container.get()) return *c;
  return object();
}

void ArrayModifier::Clear() {
  eng::Object& parent = parentObject();
  // Walks backwards because destroying a child at once shifts the ones after it. Only direct
  // children are looked at.
  for (size_t i = parent.childCount(); i-- > 0;) {
    eng::Object* child = parent.child(i);
    if (child && child->name().find(GENERATED_TAG) != std::string::npos) eng::destroyNow(child);
  }
}

void ArrayModifier::Generate() {
  // Returns before Clear(), so a missing source or a count of zero leaves the old copies standing.
  if (!source || count <= 0) return;
  Clear();
  const eng::Object* src = source.get();
  if (!src) return;  // the source was one of the old copies
  eng::Object& parent = parentObject();
  const eng::Vec3 sourceScale = src->transform().localScale();

  float angleStep = 0;
  if (mode == Mode::Radial) {
    // A full circle divides by count, since its end meets its start: 4 copies stand 90 degrees
    // apart. An open arc has copies on both ends, so 180 degrees with 3 copies also steps by 90. A
    // single copy on an open arc keeps step 0.
    if (eng::math::approximately(arcDegrees, 360))
      angleStep = 360.0f / static_cast<float>(count);
    else if (count >= 2)
      angleStep = arcDegrees / static_cast<float>(count - 1);
  }

  for (int i = 0; i < count; ++i) {
    eng::Object* copy = eng::instantiate(*src, &parent);
    // A failed copy leaves a gap; the others keep their index and place.
    if (!copy) continue;
    eng::Transform& t = copy->transform();
    t.setLocalPosition({0, 0, 0});
    t.setLocalRotation(eng::Quat(1, 0, 0, 0));
    t.setLocalScale(sourceScale);
    copy->setName(src->name() + " " + GENERATED_TAG + " [" + std::to_string(i) + "]");
    const float fi = static_cast<float>(i);
    if (mode == Mode::Linear) {
      t.setLocalPosition(stepOffset * fi);
      t.setLocalRotation(eng::math::euler(stepRotation * fi));
      t.setLocalScale({sourceScale.x * scaleFactor(stepScale.x, i), sourceScale.y * scaleFactor(stepScale.y, i),
                       sourceScale.z * scaleFactor(stepScale.z, i)});
    } else {
      const float a = (startAngle + angleStep * fi) * eng::math::kDeg2Rad;
      t.setLocalPosition({radius * std::cos(a), 0, radius * std::sin(a)});
      // Must follow the position, as the facing depends on where the copy stands.
      t.lookAt(parent.transform().position(), eng::math::kUp);
    }
  }
}

void ArrayModifier::registerNames() {
  eng::registerEnum<Mode>("ArrayModifier.Mode", {{"Linear", Mode::Linear}, {"Radial", Mode::Radial}});
}

void ArrayModifier::describe(eng::Binder<ArrayModifier>& b) {
  using A = ArrayModifier;
  b.base<eng::Component>()
      .field("mode", &A::mode)
      .field("source", &A::source)
      .field("count", &A::count)
      .field("autoUpdate", &A::autoUpdate)
      .field("container", &A::container)
      .field("stepOffset", &A::stepOffset)
      .field("stepRotation", &A::stepRotation)
      .field("stepScale", &A::stepScale)
      .field("radius", &A::radius)
      .field("arcDegrees", &A::arcDegrees)
      .field("startAngle", &A::startAngle)
      .field("drawGizmos", &A::drawGizmos)
      .method("Generate", &A::Generate)
      .method("Clear", &A::Clear);
}

}  // namespace game
