#pragma once
// VoiceoverManager: the battle's voice player. Until the voiceover work fills it in, it only keeps the order
// lines it was asked for, so the battle-command buttons can be checked.
#include <cstdint>
#include <vector>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

// The commander's order lines, which the battle-command buttons hand to the voiceover.
enum class CommandType : int32_t { Retreat = 0, Stop = 1, TakeCover = 2, Attack = 3, None = 4 };

class VoiceoverManager : public eng::Component {
 public:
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
  int languageChecks_ = 0;
  std::vector<CommandType> requestedOrderLines_;
};

}  // namespace game
