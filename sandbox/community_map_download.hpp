#pragma once
// The checks a shared map passes before it may become a local save. Everything here reads data from the
// community service: whatever the bytes, the answer is a verdict, with the reason in one line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sandbox/scene_data.hpp"

namespace game::community_download {

// The project setting listing the scenes a sandbox save may open in.
inline constexpr const char* kSandboxMapScenesKey = "sandboxMapScenes";

// Whether the scene is one of the project's sandbox map scenes (none without content or the setting).
bool IsSandboxMapScene(std::string_view scene);

// A save name from the service: a valid save name that is not blank, holds no control character and leaves
// room for its terrain file's name (name + "TERRAIN.txt") within the file system's name limit.
bool IsDownloadableSaveName(std::string_view name, std::string* error = nullptr);

// The record with every value brought into its range: side and enemy command 0..1, time of day 0..3,
// weather levels 0..4, camera x and z within ±10,000 m (a non-finite value reads as 0).
SceneData Clamped(SceneData record);

// The scene record of a shared map, clamped; nothing when it is not one record or its name is refused.
// The scene is not checked here: that needs the project's list.
std::optional<SceneData> ReadDownloadedScene(std::string_view sceneItem, std::string* error = nullptr);
// Whether the layout reads whole as an item file.
bool CheckDownloadedLayout(std::string_view layout, std::string* error = nullptr);
// Whether the terrain blob is not empty and decodes whole.
bool CheckDownloadedTerrain(std::span<const std::uint8_t> blob, std::string* error = nullptr);

}  // namespace game::community_download
