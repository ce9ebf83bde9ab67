#pragma once
// The battle core's shared enumerations. Values are stored in saves and content by number, so they never
// change once given.
namespace game::GlobalEnums {

// Relative to the player, whose side is always Ally.
enum class Faction { Ally = 0, Enemy = 1, Neutral = 2 };

}  // namespace game::GlobalEnums
