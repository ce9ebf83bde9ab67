#pragma once
// VoiceoverManager: the battle's voice player. Until the voiceover work fills it in, it only keeps the order
// lines it was asked for, so the battle-command buttons can be checked.
#include <cstdint>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SoldierWW1_Soldier;

// The commander's order lines, which the battle-command buttons hand to the voiceover.
enum class CommandType : int32_t { Retreat = 0, Stop = 1, TakeCover = 2, Attack = 3, None = 4 };

class VoiceoverManager : public eng::Component {
 public:
  // A soldier's call-out as it was asked for: the voice of each language and what it follows.
  struct VoiceoverRequest {
    eng::Ref<eng::Object> us, soviet, ger;
    eng::Ref<eng::Object> attachTo;
    const SoldierWW1_Soldier* soldier = nullptr;
  };

  // Grenade-incoming voices: US, Soviet, German.
  eng::Ref<eng::Object> _UsGrenadeIncomingVoiceover;
  eng::Ref<eng::Object> _SovietGrenadeIncomingVoiceover;
  eng::Ref<eng::Object> _GerGrenadeIncomingVoiceover;

  // A soldier's call-out, played at pTransform. Until the voiceover work fills it in, it is only kept.
  void RequestVoiceover(eng::Object* pUsVoiceover, eng::Object* pSovietVoiceover, eng::Object* pGerVoiceover,
                        eng::Object* pTransform, const SoldierWW1_Soldier* pSoldier);
  const std::vector<VoiceoverRequest>& requestedVoiceovers() const { return requestedVoiceovers_; }

  // The order line of the player's battle command.
  void PlayVoiceoverByCommandType(CommandType actualCommandType);

  // Picks the voice language of the player's army at the battle start; for now only counted.
  void OnStartBattleCheckAllyArmyLanguage() { ++languageChecks_; }
  int languageChecks() const { return languageChecks_; }
  // Every order line asked for so far, in order.
  const std::vector<CommandType>& requestedOrderLines() const { return requestedOrderLines_; }

  // Gives content the names of CommandType.
  static void registerNames();
  static void describe(eng::Binder<VoiceoverManager>& b);

 private:
  std::vector<VoiceoverRequest> requestedVoiceovers_;
  int languageChecks_ = 0;
  std::vector<CommandType> requestedOrderLines_;
};

}  // namespace game
