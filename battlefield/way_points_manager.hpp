#pragma once
// WayPointsManager: the scene's path network. It owns every Way, keeps ways and points numbered and linked
// while points are placed, loaded, copied and removed, moves ways on when their units reach the current
// point, and runs the sandbox path screens and the navigation markers of a battle.
#include <map>
#include <memory>
#include <vector>

#include "battlefield/way.hpp"
#include "core/enums/global_enums.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Sprite;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class SoldierWW1;
class WayPoint;

// What the player drives in first person: the car the controls overlay holds, else the active tank or
// field-gun controller's object, else nothing.
struct PlayerVehicle {
  eng::Object* object = nullptr;      // the car, tank or field gun
  bool isCar = false;                 // the player's position is then the car's
  eng::Camera* chaseCamera = nullptr; // the car's chase camera
};
PlayerVehicle currentPlayerVehicle();
// The body the player plays in first person (the scene's first-person body, else the mode manager's body
// while it sits inactive in a seat), or null.
SoldierWW1* playedBody();

class WayPointsManager : public eng::Component {
 public:
  static inline eng::Ref<WayPointsManager> _I;  // the last one created

  std::vector<std::shared_ptr<Way>> _Ways;
  int _ActiveAllyWayIndex = 1;
  int _ActiveEnemyWayIndex = 2;
  bool _IsEditingAllyWaypoints = false;
  bool _IsEditingEnemyWaypoints = false;
  eng::Ref<eng::UiText> _AllyPathText;
  eng::Ref<eng::UiText> _EnemyPathText;
  eng::Ref<eng::UiImage> _AllyWayModeImage;
  eng::Ref<eng::UiImage> _EnemyWayModeImage;
  std::vector<std::shared_ptr<eng::Sprite>> _WayModeSprites;  // by WayMode
  std::vector<eng::Ref<eng::Object>> _AllyWayModeTexts;       // by WayMode
  std::vector<eng::Ref<eng::Object>> _EnemyWayModeTexts;
  eng::Ref<eng::UiImage> _AllyNextPathImage;
  eng::Ref<eng::UiImage> _EnemyNextPathImage;
  eng::Ref<eng::UiImage> _AllyPreviousPathImage;
  eng::Ref<eng::UiImage> _EnemyPreviousPathImage;
  std::shared_ptr<eng::Sprite> _NextPathSprite;
  std::shared_ptr<eng::Sprite> _NewPathSprite;
  eng::Ref<eng::Object> _NavigationMarkerTemplate;
  // Made on demand, only hidden afterwards; a marker stays under its index across renumberings.
  std::map<int, eng::Ref<eng::Object>> _ActiveNavigationMarkers;
  float _WaypointReachDistance = 4;
  float _MarkerDistanceFromCamera = 8;
  float _RtsMarkerScaleMultiplier = 8;
  eng::Vec3 _OriginalMarkerScale{1, 1, 1};

  static constexpr float kCleanUpDelay = 0.5f;

  // The way at the index, or null.
  Way* wayAt(int wayIndex) const;

  // --- Joining and leaving ---------------------------------------------------------------------------
  void LinkWayPoint(WayPoint* newPoint);
  void InsertWayPoint(WayPoint* wayPoint, int wayIndex, int orderIndex);
  void DuplicateWayPoint(WayPoint* wayPoint, int wayIndex, int originalOrderIndex);
  void SetWayMode(int wayIndex, WayMode mode);
  void EnsureWayExists(int wayIndex, WayType type);
  void RemoveWayPointFromList(WayPoint* wayPoint);
  void CleanUpEmptyWays();
  void CleanUpAndLinkWays();
  // Rewrites the checkpoint text of every point of the way.
  void SaveWayTexts(const Way& way) const;

  // --- Progress ------------------------------------------------------------------------------------------
  void UpdateWaySoldiers(Way& pWay, GlobalEnums::Command pCommand);
  void CheckRtsSoldiersDistanceToWaypoints();

  // --- Path screens (button handlers) ------------------------------------------------------------------
  void NextAllyPath();
  void PreviousAllyPath();
  void NextEnemyPath();
  void PreviousEnemyPath();
  void ToggleActiveAllyWayMode();
  void ToggleActiveEnemyWayMode();
  void SetEditingAllyWaypoints(bool isEditing);
  void SetEditingEnemyWaypoints(bool isEditing);
  void UpdatePathTexts();

  // --- Navigation markers --------------------------------------------------------------------------------
  void UpdateNavigationMarkers();
  eng::Object* CreateNavigationMarker();
  void HideNavigationMarkers();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<WayPointsManager>& b);

 private:
  void nextPath(WayType type, int& activeIndex);
  void previousPath(WayType type, int& activeIndex);
  void toggleMode(int activeIndex);
  // Way indices, order indices, links and texts follow the list.
  void renumber(Way& way, bool lineColours, bool wayIndices);
};

}  // namespace game
