#pragma once
// Weapons: one weapon of the weapon-list first-person soldier, as its controller reads it: kind, melee reach
// and damage, shooting range, recoil of a shot and of a blow, and the weapon's shot effect, sound and hand
// animations.
#include "core/enums/global_enums.hpp"
#include "engine/anim/anim_graph.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class AudioSource;
class ParticleSystem;
}  // namespace eng

namespace game {

class Weapons : public eng::Component {
 public:
  GlobalEnums::Weapons _Weapon = GlobalEnums::Weapons::None;
  float _MeleeDistance = 4;
  int _MeleeDamage = 0;
  float _FpsRange = 60;
  float _Kickback = -1;
  float _Vertkickback = 0.3f;
  float _MeleeKickback = -1;
  float _MeleeVertkickback = 0.3f;
  eng::Ref<eng::ParticleSystem> _ShotParticle;
  eng::Ref<eng::AudioSource> _GunshootAudio;
  eng::Asset<eng::AnimGraph> _WeaponAnimator;

  static void describe(eng::Binder<Weapons>& b);
};

}  // namespace game
