#pragma once
// The records of a saved sandbox scene and their JSON texts. An item file is a wrapped list of ItemData (one
// per placed object), the save index a wrapped list of SceneData (one per named save); the community map
// service carries one unwrapped SceneData. The readers here take outside data: whatever the bytes, they give
// records or nothing, with the reason in one line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/records.hpp"
#include "engine/math/math.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

struct ItemData {
  int _IndexOfSandboxItem = 0;  // the entry's place in the catalogue; -1: a unit whose entry is missing
  float _PositionX = 0;
  float _PositionY = 0;
  float _PositionZ = 0;
  float _ScaleX = 0;
  float _ScaleY = 0;
  float _ScaleZ = 0;
  float _RotationX = 0;  // world Euler angles, degrees
  float _RotationY = 0;
  float _RotationZ = 0;
  int _Faction = 0;  // 0 Ally, 1 Enemy: a unit; 2 Neutral: any other object
  std::string _CheckpointText;
  // Set by the reader (never saved) when a number of the record did not fit a float: the reader keeps the
  // field's default then, and a pose made of defaults is not the object's.
  bool outOfRange = false;

  ItemData() = default;
  ItemData(int index, const eng::Vec3& position, const eng::Vec3& scale, const eng::Vec3& rotation, int faction,
           std::string text);
  // Every number is finite and was read as written: a pose that is not would reach physics.
  bool finite() const;
  static void describe(eng::Binder<ItemData>& b);
};

struct SceneData {
  std::string _NameOfSave;
  std::string _SceneToLoad;
  int _FactionSandbox = 0;
  float _CameraPositionX = 0;
  float _CameraPositionZ = 0;
  int _DayTime = 0;
  int _RainLevel = 0;
  int _FogLevel = 0;
  int _SnowLevel = 0;
  int _EnemyAICommand = 0;
  std::string _OwnerId;
  std::string _BriefingText;

  SceneData() = default;
  SceneData(std::string name, std::string scene, int side, const eng::Vec3& camera, int dayTime, int rain, int fog,
            int snow, int enemyCommand, std::string owner, std::string briefing);
  static void describe(eng::Binder<SceneData>& b);
};

// The list wrapper of the saved texts: {"Items":[a, b]}.
struct JsonHelper {
  template <class T>
  struct Wrapper {
    std::vector<T> Items;
  };
  // The records of a wrapped list; nothing (with one error line) when the text is not one.
  template <class T>
  static std::optional<std::vector<T>> FromJson(std::string_view text) {
    return eng::fromJsonList<T>(text);
  }
  template <class T>
  static std::string ToJson(const std::vector<T>& records) {
    return eng::toJsonList(records);
  }
};

// Reads the whole of an item file or save index: nothing (with the reason in *error) when the text is not a
// list, or when an element of it is not a record, so that a damaged file is never taken for a shorter one.
std::optional<std::vector<ItemData>> ReadItemList(std::string_view text, std::string* error = nullptr);
std::optional<std::vector<SceneData>> ReadSceneIndex(std::string_view text, std::string* error = nullptr);
// One unwrapped SceneData (the community map's scene record); nothing when the text is not one object.
std::optional<SceneData> ReadSceneRecord(std::string_view text, std::string* error = nullptr);

// A name that may be a save's name, and so a file name in the save folders: no slash or backslash (another
// folder), no NUL (the system path would end there) and not "AutoSave" (its terrain file is the auto-save's).
bool IsValidSaveName(std::string_view name);

}  // namespace game
