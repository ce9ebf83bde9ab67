#pragma once
// TerrainSaving: the terrain file of a sandbox save. A save named N keeps its terrain in the file
// N + "TERRAIN.txt" directly in the data folder, holding the terrain blob and nothing else.
//
// Every operation reports to its caller: true on success, else false with the reason (also logged). Writes
// are atomic, so a failed save keeps the previous file; a load decodes the whole file before the import
// starts, so a damaged file leaves the live terrain as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game::Vellacraft {

class TerrainSetter;

class TerrainSaving : public eng::Component {
 public:
  eng::Ref<TerrainSetter> _Terrain;  // whose terrain is saved and loaded

  // Exports the live terrain, packs it and writes it as the save's terrain file.
  bool OnSave(const std::string& pName, std::string* error = nullptr);
  // Reads, unpacks and imports the save's terrain file. A save without one is not a failure: nothing
  // happens and the current terrain stays.
  bool OnLoad(const std::string& pName, std::string* error = nullptr);
  // Writes a blob as it is (one downloaded from the community maps) as the save's terrain file.
  bool SaveTerrainBytes(const std::string& pName, const std::vector<std::uint8_t>& bytes,
                        std::string* error = nullptr);
  // The terrain file of the save named pName.
  static std::string TerrainFilePath(const std::string& pName);
  // The data folder + "/" + fileName + ".txt"; logged.
  std::string GetSavePath(const std::string& fileName);
  bool OnDelete(const std::string& file);

  static void describe(eng::Binder<TerrainSaving>& b);
};

}  // namespace game::Vellacraft
