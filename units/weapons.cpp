/*
 * Exposes a weapon's data to the binder under fixed names; the class has no behaviour of its own
 * here.
 */
#include "units/weapons.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/particle_system.hpp"

namespace game {

void Weapons::describe(eng::Binder<Weapons>& b) {
  using W = Weapons;
  // A new field needs an entry here too, or this binding will not cover it. The string is the
  // bound name, separate from the member's own name.
  b.base<eng::Component>()
      .field("_Weapon", &W::_Weapon)
      .field("_MeleeDistance", &W::_MeleeDistance)
      .field("_MeleeDamage", &W::_MeleeDamage)
      .field("_FpsRange", &W::_FpsRange)
      .field("_Kickback", &W::_Kickback)
      .field("_Vertkickback", &W::_Vertkickback)
      .field("_MeleeKickback", &W::_MeleeKickback)
      .field("_MeleeVertkickback", &W::_MeleeVertkickback)
      .field("_ShotParticle", &W::_ShotParticle)
      .field("_GunshootAudio", &W::_GunshootAudio)
      .field("_WeaponAnimator", &W::_WeaponAnimator);
}

}  // namespace game
