#pragma once
// VoiceoverManager: the battle's voice player. It plays the commander's order lines on one source and
// spawns the soldiers' call-outs as short-lived voice objects on the speaking soldier's head; a soldier
// says one line at a time, and the language follows the soldier's army.
#include <vector>

#include "core/command_type.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/base/random.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
class AudioSource;
template <class T>
class Binder;
}  // namespace eng

namespace game {

class SoldierWW1_Soldier;

class VoiceoverManager : public eng::Component {
 public:
  using Clips = std::vector<eng::Asset<eng::AudioClip>>;

  eng::Ref<eng::AudioSource> _CommandVoiceoverAudioSource;
  Clips _RetreatClips, _StopClips, _TakeCoverClips, _AttackClips;                          // US
  Clips _SovietRetreatClips, _SovietStopClips, _SovietTakeCoverClips, _SovietAttackClips;  // Soviet
  Clips _GerRetreatClips, _GerStopClips, _GerTakeCoverClips, _GerAttackClips;              // German
  CommandType _LastPressedCommandType = CommandType::None;
  float _LastCommandTypeTimeoutTimer = 0;

  // Call-out templates: US, Soviet, German of each kind.
  eng::Ref<eng::Object> _UsFriendlyFireVoiceover, _SovietFriendlyFireVoiceover, _GerFriendlyFireVoiceover;
  eng::Ref<eng::Object> _UsImHitVoiceover, _SovietImHitVoiceover, _GerImHitVoiceover;
  eng::Ref<eng::Object> _UsReloadingVoiceover, _SovietReloadingVoiceover, _GerReloadingVoiceover;
  eng::Ref<eng::Object> _UsGrenadeThrowVoiceover, _SovietGrenadeThrowVoiceover, _GerGrenadeThrowVoiceover;
  eng::Ref<eng::Object> _UsGrenadeIncomingVoiceover, _SovietGrenadeIncomingVoiceover, _GerGrenadeIncomingVoiceover;
  eng::Ref<eng::Object> _UsManDownVoiceover, _SovietManDownVoiceover, _GerManDownVoiceover;
  eng::Ref<eng::Object> _DeathSoundVoiceover;  // the same in every language

  float FriendlyFireVoiceTimer = 0;  // 0: ready
  bool _IsSovietUnit = false;        // the player's Allied army gives its orders in Russian

  // The order line of the player's battle command.
  void PlayVoiceoverByCommandType(CommandType actualCommandType);

  // A soldier's call-out in its army's language, attached to pTransform; nothing while it still speaks.
  void RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover, eng::Object* pGerVoiceover,
                        eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  // For callers that only hold the soldier for reading (the grenade's search of the nearest soldier).
  void RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover, eng::Object* pGerVoiceover,
                        eng::Object* pTransform, const SoldierWW1_Soldier* pSoldier);
  void RequestImHitVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestManDownVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestGrenadeThrowVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestGrenadeIncomingVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestReloadingVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestFriendlyFireVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);
  void RequestDeathSoundVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);

  // Battle start: picks the language of the player's orders.
  void OnStartBattleCheckAllyArmyLanguage();
  // The own side's live list holds more Soviet soldiers than others.
  bool IsMoreSovietUnitsInArmy() const;

  void onFrame() override;

  // Gives content the names of CommandType and the class of the voice objects.
  static void registerNames();
  static void describe(eng::Binder<VoiceoverManager>& b);

 private:
  enum class Language { Us, Soviet, German };
  const Clips* orderLines(Language language, CommandType type) const;
  // The voice object made from pTemplate at pTransform's pose, under it, kept as the soldier's line.
  static void Speak(eng::Object* pTemplate, eng::Object* pTransform, SoldierWW1_Soldier* pSoldier);

  // Which of an order's lines is spoken. Its own generator, not the shared one: the battle must play out the
  // same whether or not the content has clips for the orders.
  eng::Random lineChoice_{1};
};

}  // namespace game
