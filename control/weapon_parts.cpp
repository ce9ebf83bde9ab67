/*
 * Three separate components: two compute a rotation from the positions of other objects, and one
 * varies a sound's pitch. AdvancedWeaponAlign rebuilds its rotation from the hands in every late
 * step, while Piston needs a reference pose, captured on its first usable frame, and turns
 * relative to that. The PitchChangers share one generator.
 */
#include "control/weapon_parts.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"

namespace game {

namespace {

// Compared with a squared length, so it stands for a distance of 1e-5. Normalizing a zero vector
// would give no usable rotation.
constexpr float kCoincidentSquared = 1e-10f;  // hands or parts closer than this give no direction

// Sound pitch draws from a generator of its own: a sound in content must not shift the battle's shared
// random sequence, or adding one would change how a replayed battle ends.
eng::Random& pitchRandom() {
  // One generator with a fixed seed, made on the first call, so the sequence of pitches is the
  // same in each run for the same order of calls.
  static eng::Random random(0x5017);
  return random;
}

}  // namespace

void AdvancedWeaponAlign::onLateStep() {
  const eng::Object* right = Rhand.get();
  const eng::Object* left = Lhand.get();
  eng::Object* weapon = WeaponTransform.get();
  if (!right || !left || !weapon) return;
  const eng::Vec3 d = left->transform().position() - right->transform().position();
  if (glm::dot(d, d) < kCoincidentSquared) return;
  // The right hand's up settles the roll, which the line between the hands leaves open. The offset
  // is multiplied on the right, so it turns about the weapon's own axes.
  weapon->transform().setRotation(eng::math::lookRotation(glm::normalize(d), right->transform().up()) *
                                  eng::math::euler(rotationOffset));
}

void AdvancedWeaponAlign::describe(eng::Binder<AdvancedWeaponAlign>& b) {
  using A = AdvancedWeaponAlign;
  b.base<eng::Component>()
      .field("Rhand", &A::Rhand)
      .field("Lhand", &A::Lhand)
      .field("WeaponTransform", &A::WeaponTransform)
      .field("rotationOffset", &A::rotationOffset);
}

void Piston::onFrame() {
  eng::Object* rotating = rotatingPart.get();
  const eng::Object* target = targetPart.get();
  if (!rotating || !target) return;
  const eng::Vec3 d = target->transform().position() - rotating->transform().position();
  const bool coincide = glm::dot(d, d) < kCoincidentSquared;
  // Runs once, on the first frame where both parts exist. If they coincide then, the part's own
  // forward stands in as the reference direction.
  if (!isInitialized) {
    initialPartRotation = rotating->transform().rotation();
    initialAimDirection = coincide ? rotating->transform().forward() : glm::normalize(d);
    isInitialized = true;
  }
  if (coincide) return;
  // Starts from the initial rotation each time, not the current one, so errors do not build up. If
  // the target was first seen along +Z and now lies along +X, the part stands 90 degrees from its
  // initial pose.
  rotating->transform().setRotation(eng::math::fromToRotation(initialAimDirection, glm::normalize(d)) *
                                    initialPartRotation);
}

void Piston::describe(eng::Binder<Piston>& b) {
  using P = Piston;
  b.base<eng::Component>()
      .field("rotatingPart", &P::rotatingPart)
      .field("targetPart", &P::targetPart)
      .field("initialPartRotation", &P::initialPartRotation)
      .field("initialAimDirection", &P::initialAimDirection)
      .field("isInitialized", &P::isInitialized);
}

void PitchChanger::onEnable() { UpdatePitch(); }

void PitchChanger::UpdatePitch() {
  if (eng::AudioSource* source = _Audiosource.get())
    source->pitch = pitchRandom().rangeClosed(_PitchMin, _PitchMax);
}

void PitchChanger::UpdatePitchAndPlay() {
  // The pitch is set before play, so this very shot already sounds with the new value.
  UpdatePitch();
  if (eng::AudioSource* source = _Audiosource.get()) source->play();
}

void PitchChanger::describe(eng::Binder<PitchChanger>& b) {
  using P = PitchChanger;
  b.base<eng::Component>()
      .field("_Audiosource", &P::_Audiosource)
      .field("_PitchMin", &P::_PitchMin)
      .field("_PitchMax", &P::_PitchMax)
      .method("UpdatePitch", &P::UpdatePitch)
      .method("UpdatePitchAndPlay", &P::UpdatePitchAndPlay);
}

}  // namespace game
