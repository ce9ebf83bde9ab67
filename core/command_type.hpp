#pragma once
// The commander's order lines, which the battle-command buttons hand to the voiceover.
#include <cstdint>

namespace game {

enum class CommandType : int32_t { Retreat = 0, Stop = 1, TakeCover = 2, Attack = 3, None = 4 };

}  // namespace game
