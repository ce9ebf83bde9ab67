/*
 * Chooses and starts the battle's voice lines. Player orders go through
 * PlayVoiceoverByCommandType, which picks a random clip for the army's language and plays it on
 * one audio source. Soldiers' call-outs go through RequestVoiceover to Speak, which makes a voice
 * object and stores it in the soldier's _TalkingReplica, the mark that keeps further call-outs
 * away. onFrame runs the two timers that silence repeated orders and friendly-fire complaints.
 * OnStartBattleCheckAllyArmyLanguage has to run once the player's army is listed, since orders
 * read only its stored result.
 */
#include "core/voiceover_manager.hpp"

#include "core/faction_controller.hpp"
#include "core/game_controller.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/saved_values.hpp"
#include "core/voiceover.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/random.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/runtime/time.hpp"
#include "units/soldier_ww1_soldier.hpp"

namespace game {

namespace {

constexpr float kOrderLineMemory = 1.6f;      // a repeated order stays silent this long
constexpr float kFriendlyFireStart = 0.1f;    // the cool-down starts here, not at 0, which means ready
constexpr float kFriendlyFireCoolDown = 4.0f;

// The army the player chose for this scene: the sandbox keeps its own choice.
bool PlayerArmyIsGerman() {
  // Without a game controller the normal battle's choice counts. In either setting 0 means not
  // German and any other value means German.
  const GameController* hub = GameController::_I.get();
  const bool sandbox = hub && hub->_SandboxController;
  return (sandbox ? SavedValues::_FactionSandbox : SavedValues::_Faction) != 0;
}

// The player's side is always Ally, so which side is German depends on the player's army.
bool SpeaksGerman(const SoldierWW1_Soldier& soldier) {
  // With a German player, Ally soldiers speak German and Enemy soldiers do not; with any other
  // player it is the reverse. A soldier of neither side never counts as German.
  const bool playerGerman = PlayerArmyIsGerman();
  return (soldier._Faction == GlobalEnums::Faction::Ally && playerGerman) ||
         (soldier._Faction == GlobalEnums::Faction::Enemy && !playerGerman);
}

}  // namespace

// Picks the language's set first, then the order's list within it. The result points at a member
// list of this manager, so it stays valid after the local sets are gone. None, or a value without
// a case, gives null, which the caller must check.
const VoiceoverManager::Clips* VoiceoverManager::orderLines(Language language, CommandType type) const {
  struct Set {
    const Clips* retreat;
    const Clips* stop;
    const Clips* takeCover;
    const Clips* attack;
  };
  const Set us{&_RetreatClips, &_StopClips, &_TakeCoverClips, &_AttackClips};
  const Set soviet{&_SovietRetreatClips, &_SovietStopClips, &_SovietTakeCoverClips, &_SovietAttackClips};
  const Set german{&_GerRetreatClips, &_GerStopClips, &_GerTakeCoverClips, &_GerAttackClips};
  const Set& set = language == Language::German ? german : language == Language::Soviet ? soviet : us;
  switch (type) {
    case CommandType::Retreat: return set.retreat;
    case CommandType::Stop: return set.stop;
    case CommandType::TakeCover: return set.takeCover;
    case CommandType::Attack: return set.attack;
    case CommandType::None: break;
  }
  return nullptr;
}

void VoiceoverManager::PlayVoiceoverByCommandType(CommandType actualCommandType) {
  // A repeat leaves before the timer is reset, so it does not prolong the silence: after Attack at
  // 0 s, another at 1 s is silent, and one at 1.7 s is spoken again. Only the last order is
  // remembered, so Attack, Stop, Attack in quick succession speaks three times.
  if (actualCommandType == _LastPressedCommandType) return;
  const Language language = PlayerArmyIsGerman() ? Language::German
                            : _IsSovietUnit      ? Language::Soviet
                                                 : Language::Us;
  const Clips* clips = orderLines(language, actualCommandType);
  // The empty check keeps the upper bound below from becoming -1. Both bounds are inclusive, so
  // three clips give a pick of 0, 1 or 2.
  if (clips && !clips->empty()) {
    const int pick = lineChoice_.rangeIncl(0, static_cast<int>(clips->size()) - 1);
    if (eng::AudioSource* source = _CommandVoiceoverAudioSource.get()) {
      source->clip = (*clips)[static_cast<size_t>(pick)];
      source->play();
    }
  }
  // Remembered even when no clip was found or no source is set. Passing None while another order
  // is remembered clears the memory at once.
  _LastPressedCommandType = actualCommandType;
  _LastCommandTypeTimeoutTimer = 0;
}

void VoiceoverManager::onFrame() {
  const float dt = eng::Time::deltaTime();
  // The timer runs only while an order is remembered; forgetting it lets the same order speak
  // again.
  if (_LastPressedCommandType != CommandType::None) {
    _LastCommandTypeTimeoutTimer += dt;
    if (_LastCommandTypeTimeoutTimer >= kOrderLineMemory) {
      _LastPressedCommandType = CommandType::None;
      _LastCommandTypeTimeoutTimer = 0;
    }
  }
  // Counts up from 0.1 until it exceeds 4, so the pause lasts about 3.9 s of game time, then drops
  // to exactly 0, the value RequestFriendlyFireVoiceover tests for.
  if (FriendlyFireVoiceTimer > 0) {
    FriendlyFireVoiceTimer += dt;
    if (FriendlyFireVoiceTimer > kFriendlyFireCoolDown) FriendlyFireVoiceTimer = 0;
  }
}

// Does nothing when any argument is null, so an unset template simply means no line and
// _TalkingReplica stays unchanged. It does not check whether the soldier is already speaking;
// callers that care must do so first.
void VoiceoverManager::Speak(eng::Object* pTemplate, eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  if (!pTemplate || !pTransform || !pSoldier) return;
  const eng::Transform& at = pTransform->transform();
  pSoldier->_TalkingReplica = eng::instantiate(*pTemplate, at.position(), at.rotation(), pTransform);
}

void VoiceoverManager::RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover,
                                        eng::Object* pGerVoiceover, eng::Object* pTransform,
                                        SoldierWW1_Soldier* pSoldier) {
  // Tested before a language is chosen: a soldier that still has a voice object drops the new
  // request, and nothing is queued for later.
  if (!pSoldier || pSoldier->_TalkingReplica) return;
  // The German test comes first, so _IsSovietSoldier matters only for soldiers who do not speak
  // German.
  eng::Object* line = SpeaksGerman(*pSoldier)     ? pGerVoiceover
                      : pSoldier->_IsSovietSoldier ? pSovietVoiceover
                                                   : pUsVoiceover;
  Speak(line, pTransform, pSoldier);
}

// Speak stores the new voice object in the soldier, so even this overload changes the soldier it
// is given.
void VoiceoverManager::RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover,
                                        eng::Object* pGerVoiceover, eng::Object* pTransform,
                                        const SoldierWW1_Soldier* pSoldier) {
  // Soldiers are live scene components, never const objects: only the caller's view of it is read-only.
  RequestVoiceover(pUsVoiceover, pSovietVoiceover, pGerVoiceover, pTransform,
                   const_cast<SoldierWW1_Soldier*>(pSoldier));
}

// This and the similar requests below differ only in their templates. The order must stay US,
// Soviet, German: all three have the same type, so the compiler would not notice a swap.
void VoiceoverManager::RequestImHitVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(_UsImHitVoiceover.get(), _SovietImHitVoiceover.get(), _GerImHitVoiceover.get(), pTransform,
                   pSoldier);
}

void VoiceoverManager::RequestManDownVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(_UsManDownVoiceover.get(), _SovietManDownVoiceover.get(), _GerManDownVoiceover.get(),
                   pTransform, pSoldier);
}

void VoiceoverManager::RequestGrenadeThrowVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(_UsGrenadeThrowVoiceover.get(), _SovietGrenadeThrowVoiceover.get(),
                   _GerGrenadeThrowVoiceover.get(), pTransform, pSoldier);
}

void VoiceoverManager::RequestGrenadeIncomingVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(_UsGrenadeIncomingVoiceover.get(), _SovietGrenadeIncomingVoiceover.get(),
                   _GerGrenadeIncomingVoiceover.get(), pTransform, pSoldier);
}

void VoiceoverManager::RequestReloadingVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  RequestVoiceover(_UsReloadingVoiceover.get(), _SovietReloadingVoiceover.get(), _GerReloadingVoiceover.get(),
                   pTransform, pSoldier);
}

// One timer serves the whole manager, so a complaint from one soldier silences all others for the
// cool-down. A soldier who is already talking is turned away before the timer starts and does not
// use up the pause.
void VoiceoverManager::RequestFriendlyFireVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  if (FriendlyFireVoiceTimer != 0 || !pSoldier || pSoldier->_TalkingReplica) return;
  // Started before the template is looked up, so the cool-down runs even if no line can be made.
  FriendlyFireVoiceTimer = kFriendlyFireStart;
  // Only the player's own soldiers are hit by the player, so the player's army decides the language.
  eng::Object* line = PlayerArmyIsGerman()         ? _GerFriendlyFireVoiceover.get()
                      : pSoldier->_IsSovietSoldier ? _SovietFriendlyFireVoiceover.get()
                                                   : _UsFriendlyFireVoiceover.get();
  Speak(line, pTransform, pSoldier);
}

// Calls Speak directly and so skips the talking check. The soldier's _TalkingReplica then refers
// to the death sound, and the earlier voice object is not removed here.
void VoiceoverManager::RequestDeathSoundVoiceover(eng::Object* pTransform, SoldierWW1_Soldier* pSoldier) {
  // A dying soldier is heard even over the line it was saying.
  Speak(_DeathSoundVoiceover.get(), pTransform, pSoldier);
}

void VoiceoverManager::OnStartBattleCheckAllyArmyLanguage() {
  // A German player's army is not counted at all. The result is kept until the next call, so later
  // losses do not change the language of the orders.
  _IsSovietUnit = !PlayerArmyIsGerman() && IsMoreSovietUnitsInArmy();
}

bool VoiceoverManager::IsMoreSovietUnitsInArmy() const {
  const GameController* hub = GameController::_I.get();
  const FactionController* own = hub ? hub->Ally() : nullptr;
  // No controller or no own side counts as not Soviet, which leaves the orders in the US voice.
  if (!own) return false;
  int soviet = 0;
  int others = 0;
  for (const eng::Ref<SoldierWW1>& unit : own->_FactionSoldiersWW1) {
    if (!unit) continue;
    ++(unit->_IsSovietSoldier ? soviet : others);
  }
  // A tie is not a majority: 3 Soviet and 3 other units give false, 4 and 3 give true. Empty list
  // entries count for neither.
  return soviet > others;
}

// A new CommandType value needs its name here and its own case in orderLines, or it stays silent.
void VoiceoverManager::registerNames() {
  eng::registerEnum<CommandType>("CommandType", {
                                                    {"Retreat", CommandType::Retreat},
                                                    {"Stop", CommandType::Stop},
                                                    {"TakeCover", CommandType::TakeCover},
                                                    {"Attack", CommandType::Attack},
                                                    {"None", CommandType::None},
                                                });
  // The voice objects the manager makes come from templates in content.
  eng::registerType<Voiceover>("Voiceover");
}

// The timers and the remembered order are bound as well as the clips and templates; the generator
// lineChoice_ is not.
void VoiceoverManager::describe(eng::Binder<VoiceoverManager>& b) {
  using V = VoiceoverManager;
  b.base<eng::Component>()
      .field("_CommandVoiceoverAudioSource", &V::_CommandVoiceoverAudioSource)
      .field("_RetreatClips", &V::_RetreatClips)
      .field("_StopClips", &V::_StopClips)
      .field("_TakeCoverClips", &V::_TakeCoverClips)
      .field("_AttackClips", &V::_AttackClips)
      .field("_SovietRetreatClips", &V::_SovietRetreatClips)
      .field("_SovietStopClips", &V::_SovietStopClips)
      .field("_SovietTakeCoverClips", &V::_SovietTakeCoverClips)
      .field("_SovietAttackClips", &V::_SovietAttackClips)
      .field("_GerRetreatClips", &V::_GerRetreatClips)
      .field("_GerStopClips", &V::_GerStopClips)
      .field("_GerTakeCoverClips", &V::_GerTakeCoverClips)
      .field("_GerAttackClips", &V::_GerAttackClips)
      .field("_LastPressedCommandType", &V::_LastPressedCommandType)
      .field("_LastCommandTypeTimeoutTimer", &V::_LastCommandTypeTimeoutTimer)
      .field("_UsFriendlyFireVoiceover", &V::_UsFriendlyFireVoiceover)
      .field("_SovietFriendlyFireVoiceover", &V::_SovietFriendlyFireVoiceover)
      .field("_GerFriendlyFireVoiceover", &V::_GerFriendlyFireVoiceover)
      .field("_UsImHitVoiceover", &V::_UsImHitVoiceover)
      .field("_SovietImHitVoiceover", &V::_SovietImHitVoiceover)
      .field("_GerImHitVoiceover", &V::_GerImHitVoiceover)
      .field("_UsReloadingVoiceover", &V::_UsReloadingVoiceover)
      .field("_SovietReloadingVoiceover", &V::_SovietReloadingVoiceover)
      .field("_GerReloadingVoiceover", &V::_GerReloadingVoiceover)
      .field("_UsGrenadeThrowVoiceover", &V::_UsGrenadeThrowVoiceover)
      .field("_SovietGrenadeThrowVoiceover", &V::_SovietGrenadeThrowVoiceover)
      .field("_GerGrenadeThrowVoiceover", &V::_GerGrenadeThrowVoiceover)
      .field("_UsGrenadeIncomingVoiceover", &V::_UsGrenadeIncomingVoiceover)
      .field("_SovietGrenadeIncomingVoiceover", &V::_SovietGrenadeIncomingVoiceover)
      .field("_GerGrenadeIncomingVoiceover", &V::_GerGrenadeIncomingVoiceover)
      .field("_UsManDownVoiceover", &V::_UsManDownVoiceover)
      .field("_SovietManDownVoiceover", &V::_SovietManDownVoiceover)
      .field("_GerManDownVoiceover", &V::_GerManDownVoiceover)
      .field("_DeathSoundVoiceover", &V::_DeathSoundVoiceover)
      .field("FriendlyFireVoiceTimer", &V::FriendlyFireVoiceTimer)
      .field("_IsSovietUnit", &V::_IsSovietUnit);
}

}  // namespace game
