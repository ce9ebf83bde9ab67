/*
 * Turns the texts of item files, save indexes and single scene records into records, and judges
 * save names. Both list readers go through readList, where wholeList checks the shape strictly
 * before JsonHelper::FromJson builds the records; ReadItemList then walks the JSON once more to
 * mark numbers too large for a float. ReadSceneRecord handles an unwrapped object on its own. A
 * failing reader returns nothing and passes its reason through say.
 */
#include "sandbox/scene_data.hpp"

#include <cmath>
#include <utility>

#include "engine/content/binder.hpp"
#include "engine/content/json.hpp"

namespace game {

ItemData::ItemData(int index, const eng::Vec3& position, const eng::Vec3& scale, const eng::Vec3& rotation,
                   int faction, std::string text)
    : _IndexOfSandboxItem(index),
      _PositionX(position.x),
      _PositionY(position.y),
      _PositionZ(position.z),
      _ScaleX(scale.x),
      _ScaleY(scale.y),
      _ScaleZ(scale.z),
      _RotationX(rotation.x),
      _RotationY(rotation.y),
      _RotationZ(rotation.z),
      _Faction(faction),
      _CheckpointText(std::move(text)) {}

bool ItemData::finite() const {
  // A field that did not fit was left at its default, which is finite, so the loop below would let
  // it pass; the mark has to be asked as well.
  if (outOfRange) return false;
  for (float v : {_PositionX, _PositionY, _PositionZ, _ScaleX, _ScaleY, _ScaleZ, _RotationX, _RotationY, _RotationZ})
    if (!std::isfinite(v)) return false;
  return true;
}

// outOfRange is not bound: it tells how a text was read and is no part of the record.
void ItemData::describe(eng::Binder<ItemData>& b) {
  using D = ItemData;
  b.field("_IndexOfSandboxItem", &D::_IndexOfSandboxItem)
      .field("_PositionX", &D::_PositionX)
      .field("_PositionY", &D::_PositionY)
      .field("_PositionZ", &D::_PositionZ)
      .field("_ScaleX", &D::_ScaleX)
      .field("_ScaleY", &D::_ScaleY)
      .field("_ScaleZ", &D::_ScaleZ)
      .field("_RotationX", &D::_RotationX)
      .field("_RotationY", &D::_RotationY)
      .field("_RotationZ", &D::_RotationZ)
      .field("_Faction", &D::_Faction)
      .field("_CheckpointText", &D::_CheckpointText);
}

// Only x and z of the camera are kept; the record has no field for its y.
SceneData::SceneData(std::string name, std::string scene, int side, const eng::Vec3& camera, int dayTime, int rain,
                     int fog, int snow, int enemyCommand, std::string owner, std::string briefing)
    : _NameOfSave(std::move(name)),
      _SceneToLoad(std::move(scene)),
      _FactionSandbox(side),
      _CameraPositionX(camera.x),
      _CameraPositionZ(camera.z),
      _DayTime(dayTime),
      _RainLevel(rain),
      _FogLevel(fog),
      _SnowLevel(snow),
      _EnemyAICommand(enemyCommand),
      _OwnerId(std::move(owner)),
      _BriefingText(std::move(briefing)) {}

void SceneData::describe(eng::Binder<SceneData>& b) {
  using D = SceneData;
  b.field("_NameOfSave", &D::_NameOfSave)
      .field("_SceneToLoad", &D::_SceneToLoad)
      .field("_FactionSandbox", &D::_FactionSandbox)
      .field("_CameraPositionX", &D::_CameraPositionX)
      .field("_CameraPositionZ", &D::_CameraPositionZ)
      .field("_DayTime", &D::_DayTime)
      .field("_RainLevel", &D::_RainLevel)
      .field("_FogLevel", &D::_FogLevel)
      .field("_SnowLevel", &D::_SnowLevel)
      .field("_EnemyAICommand", &D::_EnemyAICommand)
      .field("_OwnerId", &D::_OwnerId)
      .field("_BriefingText", &D::_BriefingText);
}

namespace {

void say(std::string* error, std::string text) {
  // A caller may pass no error string; the reason is then dropped.
  if (error) *error = std::move(text);
}

// The list reader takes a missing "Items" for an empty list and skips elements that are not records; a save
// file in either shape is damaged, and reading it as a shorter list would lose what it held at the next write.
bool wholeList(std::string_view text, std::string* error) {
  std::string why;
  const auto parsed = eng::json::parse(text, &why);
  if (!parsed) {
    say(error, "the text is not JSON: " + why);
    return false;
  }
  if (!parsed->is_object()) {
    say(error, std::string("the text is not an Items list but ") + eng::json::kindName(*parsed));
    return false;
  }
  const auto items = parsed->find("Items");
  // An empty array passes: {"Items":[]} is a whole list of no records, while {} is refused.
  if (items == parsed->end() || !items->is_array()) {
    say(error, "the text has no Items list");
    return false;
  }
  for (std::size_t i = 0; i < items->size(); ++i)
    if (!(*items)[i].is_object()) {
      say(error, "element " + std::to_string(i) + " of Items is not a record");
      return false;
    }
  return true;
}

template <class T>
std::optional<std::vector<T>> readList(std::string_view text, std::string* error) {
  if (!wholeList(text, error)) return std::nullopt;
  auto records = JsonHelper::FromJson<T>(text);
  if (!records) say(error, "the text is not a list of records");
  return records;
}

// Tells whether a JSON number survives narrowing to float: 1e39 lies above the largest float,
// about 3.4e38, and turns infinite, so it fails. Integers and values that are not numbers pass
// untested.
bool fitsFloat(const eng::Json& value) {
  if (!value.is_number_float()) return true;
  const double d = value.get<double>();
  return std::isfinite(static_cast<float>(d));
}

}  // namespace

std::optional<std::vector<ItemData>> ReadItemList(std::string_view text, std::string* error) {
  auto records = readList<ItemData>(text, error);
  if (!records) return records;
  // The same text has passed wholeList, so this second parse succeeds and Items is there to be
  // indexed.
  const auto parsed = eng::json::parse(text);
  const eng::Json& items = (*parsed)["Items"];
  // Index i means the same element on both sides only because wholeList refused non-records, which
  // the list reader would have skipped, shifting the later ones. One misfit value marks the whole
  // record, and finite() then refuses it.
  for (std::size_t i = 0; i < records->size() && i < items.size(); ++i)
    for (const auto& [key, value] : items[i].items())
      if (!fitsFloat(value)) (*records)[i].outOfRange = true;
  return records;
}

std::optional<std::vector<SceneData>> ReadSceneIndex(std::string_view text, std::string* error) {
  return readList<SceneData>(text, error);
}

// Parses the text as plain JSON first, so that a syntax error and a wrong kind, such as an array,
// each get their own reason before fromJson builds the record.
std::optional<SceneData> ReadSceneRecord(std::string_view text, std::string* error) {
  std::string why;
  const auto parsed = eng::json::parse(text, &why);
  if (!parsed) {
    say(error, "the text is not JSON: " + why);
    return std::nullopt;
  }
  if (!parsed->is_object()) {
    say(error, std::string("the text is not one scene record but ") + eng::json::kindName(*parsed));
    return std::nullopt;
  }
  auto record = eng::fromJson<SceneData>(text);
  if (!record) say(error, "the text is not a scene record");
  return record;
}

bool IsValidSaveName(std::string_view name) {
  // The length 3 is given because the set ends in a NUL: built from the bare literal, the view
  // would stop before it. "a/b" is refused; "AutoSave" is refused only as the whole name, so
  // "AutoSave2" passes.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos && name != "AutoSave";
}

}  // namespace game
