#pragma once
// SandboxController: the sandbox editor's scene controller; its presence marks a sandbox scene. Declared
// for the hub; the sandbox work fills it in.
#include <string>
#include <utility>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SandboxHistory;
class SandboxItem;
namespace Vellacraft {
class TerrainSaving;
}

class SandboxController : public eng::Component {
 public:
  eng::Ref<eng::Object> _DeactivateIfWaterPlacedOnMap;  // the map's own water; may be unset
  // The catalogue of placeable things; an entry's place in it is the kind saves and undo steps store.
  std::vector<eng::Asset<SandboxItem>> _ListOfSandboxItem;
  eng::Ref<SandboxHistory> _SandboxHistory;  // the scene's undo history
  bool _MovingAnyObject = false;             // a placing ghost or a line tool is active
  GlobalEnums::EditMode _ActualEditMode = GlobalEnums::EditMode::None;  // the editor's current tool
  std::string _NameOfSave;                 // name of the opened save
  bool _BattleStarted = false;             // no sandbox adverts from then on
  eng::Ref<eng::Object> _BriefingTextObject;  // shows the briefing at the battle start
  eng::Ref<eng::Object> _FreeiewUiToIgnore;   // the free-view panel; it covers the screen, yet lets picks through
  eng::Ref<Vellacraft::TerrainSaving> _TerrainSaving;  // the terrain file of each save

  // Writes the current sandbox scene. Until the save work comes, it only keeps the requests.
  void SaveSandboxLevel(const std::string& pNameOfSave, bool autoSave) {
    saveRequests_.emplace_back(pNameOfSave, autoSave);
  }
  const std::vector<std::pair<std::string, bool>>& saveRequests() const { return saveRequests_; }

  static void describe(eng::Binder<SandboxController>& b);

 private:
  std::vector<std::pair<std::string, bool>> saveRequests_;
};

}  // namespace game
