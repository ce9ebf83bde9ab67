/*
 * Moves a terrain between the terrain setter and a file named after the save. Saving runs export,
 * serialization and write; loading runs read, deserialization and import. The first step that
 * fails ends the chain with false and a reason that names the save.
 */
#include "terrain/terrain_saving.hpp"

#include <optional>

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/io/files.hpp"
#include "terrain/constants.hpp"
#include "terrain/serialization.hpp"
#include "terrain/terrain_setter.hpp"

namespace game::Vellacraft {

namespace {

constexpr const char* kTerrainSuffix = "TERRAIN";

// Logs and hands back the reason; `error` may be null. The constant false lets callers report and
// return in one statement.
bool fail(std::string* error, const std::string& text) {
  eng::log::error(text);
  if (error) *error = text;
  return false;
}

// For reasons the callee has logged already.
bool pass(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Must build the same path as GetSavePath(pName + kTerrainSuffix), which the save side writes to;
// if they differ, OnLoad finds no file and still reports success. A save "Foo" gives
// "FooTERRAIN.txt" in the save directory.
std::string terrainFilePath(const std::string& pName) {
  return Constants::SAVE_FILE_DIRECTORY() + "/" + pName + kTerrainSuffix + ".txt";
}

}  // namespace

bool TerrainSaving::OnSave(const std::string& pName, std::string* error) {
  const TerrainSetter* setter = _Terrain.get();
  if (!setter) return fail(error, "Terrain of \"" + pName + "\" not saved: no terrain setter");
  std::string reason;
  const std::optional<TerrainFileData> record = setter->Export(&reason);
  if (!record) return pass(error, "Terrain of \"" + pName + "\" not saved: " + reason);
  const std::optional<eng::io::Bytes> blob = Serialization::SerializeCompressed(*record, &reason);
  if (!blob) return pass(error, "Terrain of \"" + pName + "\" not saved: " + reason);
  // Reached only with a complete blob, so a failed export or serialization leaves an earlier file
  // untouched.
  return SaveTerrainBytes(pName, *blob, error);
}

bool TerrainSaving::OnLoad(const std::string& pName, std::string* error) {
  const std::string path = terrainFilePath(pName);
  // A save without a terrain file counts as loaded and leaves the current terrain alone, even when
  // there is no setter.
  if (!eng::io::isFile(path)) return true;
  eng::log::info("CESTA : " + path);
  TerrainSetter* setter = _Terrain.get();
  if (!setter) return fail(error, "Terrain of \"" + pName + "\" not loaded: no terrain setter");
  std::string reason;
  const std::optional<eng::io::Bytes> bytes = eng::io::readBytes(path, &reason);
  if (!bytes) return fail(error, "Terrain of \"" + pName + "\" not loaded: " + reason);
  const std::optional<TerrainFileData> record = Serialization::DeserializeCompressed(*bytes, &reason);
  if (!record) return pass(error, "Terrain of \"" + pName + "\" not loaded: " + reason);
  // The whole record is decoded before the setter sees it, so a damaged file changes nothing in
  // the scene.
  if (!setter->Import(*record, &reason)) return pass(error, "Terrain of \"" + pName + "\" not loaded: " + reason);
  return true;
}

// Writes the bytes as given, without checking that they form a terrain blob.
bool TerrainSaving::SaveTerrainBytes(const std::string& pName, const std::vector<std::uint8_t>& bytes,
                                     std::string* error) {
  const std::string path = GetSavePath(pName + kTerrainSuffix);
  std::string reason;
  if (!eng::io::writeFileAtomic(path, bytes, &reason))
    return fail(error, "Terrain of \"" + pName + "\" not written: " + reason);
  return true;
}

std::string TerrainSaving::TerrainFilePath(const std::string& pName) { return terrainFilePath(pName); }

std::string TerrainSaving::GetSavePath(const std::string& fileName) {
  const std::string path = Constants::SAVE_FILE_DIRECTORY() + "/" + fileName + ".txt";
  eng::log::info("CESTA : " + path);
  return path;
}

// Takes a full path, not a save name: no directory, suffix or extension is added. TerrainFilePath
// gives the path for a name.
bool TerrainSaving::OnDelete(const std::string& file) { return eng::io::deleteFile(file); }

void TerrainSaving::describe(eng::Binder<TerrainSaving>& b) {
  b.base<eng::Component>().field("_Terrain", &TerrainSaving::_Terrain);
}

}  // namespace game::Vellacraft
