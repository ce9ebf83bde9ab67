#pragma once
// AudioManager: the scene's holder of one-shot sound templates (audio sources with their clip and
// settings, made in content), reached as the hub's _AudioManager. A caller plays one by making a copy of
// its template at its own position and rotation; the copy plays and removes itself when it is done. The
// manager's own operations make their copy at the world origin, unrotated.
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class AudioManager : public eng::Component {
 public:
  eng::Ref<eng::Object> _HitBulletAndDyingScream;  // the first-person soldier body taking damage
  eng::Ref<eng::Object> _Pop;                      // equipping an avatar, a build slot creating its unit, the barracks buy confirmation
  eng::Ref<eng::Object> _FallBodyOnTheGrass;       // no code plays it
  eng::Ref<eng::Object> _March;                    // no code plays it
  eng::Ref<eng::Object> _Walking;                  // first-person walking
  eng::Ref<eng::Object> _CommandFire;              // no code plays it
  eng::Ref<eng::Object> _Cough;                    // no code plays it
  eng::Ref<eng::Object> _Changer;                  // the hand weapon's magazine change
  eng::Ref<eng::Object> _Paper;                    // the hand weapon's cartridge paper
  eng::Ref<eng::Object> _Click;                    // every user-interface click; CreateClickSound
  eng::Ref<eng::Object> _StartBattle;              // the battle start; equipping a unit to a barracks button
  eng::Ref<eng::Object> _ChangeChapter;            // CreateChangeChapterSound
  eng::Ref<eng::Object> _DeleteSoldier;            // CreateDeleteSoldierSound
  eng::Ref<eng::Object> _Explosion;                // no code plays it
  eng::Ref<eng::Object> _CannonWheels;             // the first-person cannon moving
  eng::Ref<eng::Object> _TankEngineSound;          // no code plays it
  eng::Ref<eng::Object> _HitBulletMetal;           // hits on planes and tanks
  eng::Ref<eng::Object> _Drum;                     // the first-person rifleman's aiming button

  // A copy of `sound` at `at`'s position and rotation; null when the template is not set.
  static eng::Object* CreateSoundAt(const eng::Ref<eng::Object>& sound, const eng::Transform& at);
  // A copy of `sound` at the world origin, unrotated; null when the template is not set.
  static eng::Object* CreateSoundAtOrigin(const eng::Ref<eng::Object>& sound);

  void CreateDeleteSoldierSound();
  void CreateChangeChapterSound();
  void CreateClickSound();  // bound to buttons

  static void describe(eng::Binder<AudioManager>& b);
};

}  // namespace game
