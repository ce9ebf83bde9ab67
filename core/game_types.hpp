#pragma once
// The one list of game folders whose classes content can name; each folder's register.cpp holds its own.
namespace game {
void registerCoreTypes();
void registerUnitsTypes();
void registerBattlefieldTypes();
void registerControlTypes();
void registerSandboxTypes();
void registerTerrainTypes();
void registerFrontendTypes();
void registerCommunityTypes();

// Every game folder, in layout order. Idempotent, like each folder's own.
void registerGameTypes();
}  // namespace game
