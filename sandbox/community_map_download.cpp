// The download of a shared map into a local save, and the checks it passes first.
#include "sandbox/community_map_download.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "community/map_api_client.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/content.hpp"
#include "engine/content/records.hpp"
#include "engine/io/files.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_saving.hpp"

namespace game {

namespace community_download {

namespace {

// The longest file name the file systems we write to take, in bytes.
constexpr std::size_t kMaxFileName = 255;
// The longer of the save's two file endings, so a name that fits with it also fits with .txt.
constexpr std::string_view kTerrainFileSuffix = "TERRAIN.txt";
constexpr float kCameraReach = 10000.0f;

void say(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// std::clamp lets a NaN through, so the finite test comes first. An infinity also becomes 0 here,
// not the limit.
float clampCamera(float v) { return std::isfinite(v) ? std::clamp(v, -kCameraReach, kCameraReach) : 0.0f; }

}  // namespace

// Without loaded content, or with the setting absent or not a list, each scene is refused. Entries
// that are not strings are skipped, and the comparison is exact, case included.
bool IsSandboxMapScene(std::string_view scene) {
  const eng::Content* content = eng::Content::current();
  if (!content || scene.empty()) return false;
  const eng::Json& project = content->project().raw;
  const auto it = project.find(kSandboxMapScenesKey);
  if (it == project.end() || !it->is_array()) return false;
  for (const eng::Json& s : *it)
    if (s.is_string() && s.get<std::string>() == scene) return true;
  return false;
}

bool IsDownloadableSaveName(std::string_view name, std::string* error) {
  if (blank(name)) {
    say(error, "the save name is blank");
    return false;
  }
  if (!IsValidSaveName(name)) {
    say(error, "the save name holds a slash, backslash or NUL, or is the auto-save's");
    return false;
  }
  // The cast matters where char is signed: bytes of UTF-8 letters such as 0xC3 would otherwise be
  // negative, fall below 0x20 and be refused.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      say(error, "the save name holds a control character");
      return false;
    }
  // Sizes are in bytes: the suffix takes 11, so a name may have up to 244, which is fewer letters
  // when they are accented.
  if (name.size() + kTerrainFileSuffix.size() > kMaxFileName) {
    say(error, "the save name is too long for its files");
    return false;
  }
  return true;
}

// Values out of range are moved to the nearest limit instead of being refused: a _DayTime of 7
// becomes 3 and a _RainLevel of -2 becomes 0. The other fields, the name and scene among them,
// pass unchanged.
SceneData Clamped(SceneData r) {
  r._FactionSandbox = std::clamp(r._FactionSandbox, 0, 1);
  r._EnemyAICommand = std::clamp(r._EnemyAICommand, 0, 1);
  r._DayTime = std::clamp(r._DayTime, 0, 3);
  r._RainLevel = std::clamp(r._RainLevel, 0, 4);
  r._FogLevel = std::clamp(r._FogLevel, 0, 4);
  r._SnowLevel = std::clamp(r._SnowLevel, 0, 4);
  r._CameraPositionX = clampCamera(r._CameraPositionX);
  r._CameraPositionZ = clampCamera(r._CameraPositionZ);
  return r;
}

std::optional<SceneData> ReadDownloadedScene(std::string_view sceneItem, std::string* error) {
  std::string why;
  std::optional<SceneData> record = ReadSceneRecord(sceneItem, &why);
  if (!record) {
    say(error, "the scene record is refused: " + why);
    return std::nullopt;
  }
  // A bad name refuses the whole record, while other values are merely clamped below, because the
  // name decides which files are written.
  if (!IsDownloadableSaveName(record->_NameOfSave, &why)) {
    say(error, why);
    return std::nullopt;
  }
  return Clamped(std::move(*record));
}

bool CheckDownloadedLayout(std::string_view layout, std::string* error) {
  std::string why;
  // The parsed items are dropped; the download later writes the text to disk exactly as it was
  // received.
  if (ReadItemList(layout, &why)) return true;
  say(error, "the layout is not an item file: " + why);
  return false;
}

bool CheckDownloadedTerrain(std::span<const std::uint8_t> blob, std::string* error) {
  if (blob.empty()) {
    say(error, "Terrain is empty");
    return false;
  }
  std::string why;
  if (Vellacraft::Serialization::DeserializeCompressed(blob, &why)) return true;
  say(error, "Terrain does not decode: " + why);
  return false;
}

}  // namespace community_download

namespace {

using eng::io::Path;

// A file about to be replaced: what was there before, so that a save can be put back whole when a later
// step fails.
struct Replaced {
  Path target;
  Path staged;
  std::optional<eng::io::Bytes> before;  // nothing: there was no file
  // Tells putBack whether the target already holds the new bytes.
  bool committed = false;
};

// Undoes what was done so far: a file not yet committed loses only its staged copy, while a
// committed one gets its old bytes back, or is deleted if there was none before.
void putBack(std::vector<Replaced>& files) {
  for (Replaced& f : files) {
    if (!f.committed) {
      eng::io::discardStagedFile(f.staged);
      continue;
    }
    std::string why;
    if (f.before ? !eng::io::writeFileAtomic(f.target, *f.before, &why) : !eng::io::deleteFile(f.target))
      eng::log::error("DownloadCommunityMap: " + f.target.string() + " could not be put back: " + why);
  }
}

}  // namespace

// Runs as a coroutine in a fixed order: fetch and check the map, fetch and check the terrain, then
// write both files and last the save index. Each refusal ends it with a log line. mapKey is taken
// by value because the coroutine must own it across its suspensions.
eng::Routine SandboxController::DownloadCommunityMap(std::string mapKey) {
  namespace cd = community_download;
  // The controller may go while the requests are out; then the routine stops before touching anything.
  const eng::Ref<SandboxController> self = this;
  eng::log::info("Stahuji komunitní mapu: " + mapKey);
  const MapApiClient* client = MapApiClient::Instance.get();
  if (!client) {
    eng::log::error("GetMap failed: no community-map client");
    co_return;
  }

  bool ok = false;
  std::optional<MapFull> map;
  std::string error;
  {
    // Named, not temporaries of the awaited expression: the compiler mishandles those inside coroutines.
    MapApiClient::MapCallback done = [&](bool answered, std::optional<MapFull> m, const std::string& why) {
      ok = answered;
      map = std::move(m);
      error = why;
    };
    eng::Routine request = client->GetMap(mapKey, std::move(done));
    co_await std::move(request);
  }
  if (!self) co_return;
  if (!ok || !map) {
    eng::log::error("GetMap failed: " + (error.empty() ? std::string("no map in the answer") : error));
    co_return;
  }

  std::string why;
  std::optional<SceneData> record = ReadSceneRecord(map->scene_item, &why);
  // This first read supplies the name for the log, even when the checks below refuse it.
  // ReadDownloadedScene parses the same text again, so name still matches the record that is kept.
  const std::string name = record ? record->_NameOfSave : std::string();
  eng::log::info("Stahuji mapu pod jménem savu: " + name);
  if (!record) {
    eng::log::error("DownloadCommunityMap refused: the scene record is refused: " + why);
    co_return;
  }
  record = cd::ReadDownloadedScene(map->scene_item, &why);
  if (!record) {
    eng::log::error("DownloadCommunityMap refused: " + why);
    co_return;
  }
  if (!cd::IsSandboxMapScene(record->_SceneToLoad)) {
    eng::log::error("DownloadCommunityMap refused: \"" + record->_SceneToLoad + "\" is not a sandbox map scene");
    co_return;
  }
  // A taken name is refused when its save has a blank owner or belongs to this player. A save with
  // another owner may be replaced.
  if (NameExistsInSceneData(name)) {
    const std::string owner = ReturnFromSceneDataManagerBySaveName(name)._OwnerId;
    if (owner.find_first_not_of(" \t\r\n\f\v") == std::string::npos || owner == SavedValues::pId) {
      eng::log::error("DownloadCommunityMap refused: the player's own save is named \"" + name + "\"");
      co_return;
    }
  }
  // Checked before the terrain is asked for, so a bad layout costs no second request.
  if (!cd::CheckDownloadedLayout(map->json_layout, &why)) {
    eng::log::error("DownloadCommunityMap refused: " + why);
    co_return;
  }

  // Reset because both requests share these variables: a leftover true or an old reason must not
  // pass for the second answer.
  ok = false;
  std::optional<std::vector<std::uint8_t>> terrain;
  error.clear();
  {
    MapApiClient::BytesCallback done = [&](bool answered, std::optional<std::vector<std::uint8_t>> bytes,
                                           const std::string& e) {
      ok = answered;
      terrain = std::move(bytes);
      error = e;
    };
    // The client may have gone while the map was on its way.
    const MapApiClient* still = MapApiClient::Instance.get();
    if (!still) {
      eng::log::error("DownloadTerrain failed: no community-map client");
      co_return;
    }
    eng::Routine request = still->DownloadTerrain(mapKey, std::move(done));
    co_await std::move(request);
  }
  if (!self) co_return;
  if (!ok || !terrain) {
    eng::log::error("DownloadTerrain failed: " + (error.empty() ? std::string("no terrain in the answer") : error));
    co_return;
  }
  if (!cd::CheckDownloadedTerrain(*terrain, &why)) {
    eng::log::error("DownloadTerrain failed: " + why);
    co_return;
  }
  eng::log::info("Terrain stažen (" + std::to_string(terrain->size()) + " B)");

  // Both files are written beside their targets first and put in place, terrain first, only once both
  // are written; a failure after that puts the previous files back, so no save is ever half replaced.
  if (_DataPath.empty()) {
    eng::log::error("DownloadCommunityMap failed: no data folder");
    co_return;
  }
  const Path folder = Path(_DataPath) / "Saves";
  if (!eng::io::createFolder(folder)) {
    eng::log::error("DownloadCommunityMap failed: the folder " + folder.string() + " could not be made");
    co_return;
  }
  std::vector<Replaced> files(2);
  files[0].target = Vellacraft::TerrainSaving::TerrainFilePath(name);
  files[1].target = folder / (name + ".txt");
  // The old bytes are read before anything is staged. An existing file that cannot be read ends
  // the download here, because it could not be put back later.
  for (Replaced& f : files)
    if (eng::io::isFile(f.target)) {
      f.before = eng::io::readBytes(f.target, &why);
      if (!f.before) {
        eng::log::error("DownloadCommunityMap failed: " + why);
        co_return;
      }
    }
  // staged ends up set only if both files were staged: when the first fails the second is not
  // tried, and otherwise the second's result replaces the first's.
  std::optional<Path> staged = eng::io::stageFile(files[0].target, *terrain, &why);
  if (staged) {
    files[0].staged = *staged;
    staged = eng::io::stageFile(files[1].target, map->json_layout, &why);
    if (staged) files[1].staged = *staged;
  }
  bool written = staged.has_value();
  // Stops at the first failed commit. If the terrain goes in and the layout fails, files[0] is
  // committed and files[1] is not, so putBack restores the one and discards the other's staged
  // copy.
  for (Replaced& f : files) {
    if (!written) break;
    written = eng::io::commitStagedFile(f.staged, f.target, &why);
    f.committed = written;
  }
  if (!written) {
    eng::log::error("DownloadCommunityMap failed: " + why);
    putBack(files);
    co_return;
  }
  eng::log::info("Uložen layout: " + files[1].target.string());
  eng::log::info("Terrain uložen jako: " + name + "TERRAIN");
  // The index comes last so that it does not list a save whose files are missing; if it fails,
  // both committed files are put back.
  if (!AddSceneFromDownloadedCommunityMapJson(eng::toJson(*record))) {
    eng::log::error("DownloadCommunityMap failed: the save index was not written");
    putBack(files);
    co_return;
  }
  ++SavedValues::_SandboxMapsDownloaded;
  eng::log::info("🎉 Komunitní mapa stažena a přidána mezi savy: " + name);
}

}  // namespace game
