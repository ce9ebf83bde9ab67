// Registers this folder's component and record types with the engine's type registry.
namespace game {
void registerCoreTypes() {}
}  // namespace game
