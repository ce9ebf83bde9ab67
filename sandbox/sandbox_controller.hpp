#pragma once
// SandboxController: the editor's scene controller; its presence on the hub marks a sandbox scene. It holds
// the catalogue, the palette panels and the one placing ghost: a palette press (or an edit tool's copy or
// carry) makes the ghost, the finger that drives it moves it over the ground or the water, and lifting
// the finger below the palette bar turns it into the real object with its undo step. The same component
// sits in the menu with _IsMenu set, where it has no camera and does no per-frame work.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"
#include "sandbox/scene_data.hpp"

namespace eng {
template <class T>
class Binder;
class Camera;
class Sprite;
class UiImage;
class UiRect;
class UiText;
struct RaycastHit;
}  // namespace eng

namespace game {

class GroundAligner;
class LocalizationText;
class SandboxHistory;
class SandboxItem;
class SandboxWeatherManager;
class SignTextController;
class Snappable;
namespace Vellacraft {
class TerrainSaving;
}

class SandboxController : public eng::Component {
 public:
  eng::Ref<eng::Object> _MovingObject;  // the placing ghost
  bool _MovingAnyObject = false;        // a placing ghost or a line tool is active
  eng::Asset<SandboxItem> _ActualSandboxItem;  // the ghost's catalogue entry
  GlobalEnums::Faction _ActualFaction = GlobalEnums::Faction::Ally;  // side of the unit tab opened last
  bool _ActivBuild = true;  // build mode; false: delete mode
  GlobalEnums::EditMode _ActualEditMode = GlobalEnums::EditMode::None;  // the editor's current tool
  bool _Rotation = true;                 // the ghost may tilt with the ground
  eng::Vec3 _ActualStartScale{0, 0, 0};  // start scale handed to a copied object; zero: none
  eng::Vec3 _Offset{0, 0, 0};            // a copied ghost's offset from the finger's ground point; zero: not taken
  bool _Duplication = false;             // the ghost is a copied or carried object, not a unit
  std::string _DataPath;                 // the persistent data folder, where saves live
  std::string _NameOfSave = "Save";      // name of the opened save
  float _AdTimerCounter = 0;
  int _SelectedTrenchIndex = -1;  // chosen trench type; -1: none
  bool _TrenchFlipped = false;
  bool _EditingX = true;  // move-axis switches of the edit tools
  bool _EditingY = true;
  bool _EditingZ = true;
  int _EditingRotationAxis = 1;  // 0 the camera's right, 1 vertical, 2 the camera's forward
  eng::Ref<SignTextController> _ActualSignTextController;  // sign whose text dialog is open
  bool _StartEditingSignTextAfterDrop = false;
  int _RoadTextureLayer = 0;     // terrain paint layer under roads; -1: none
  bool _BattleStarted = false;   // no sandbox adverts from then on
  int _activeFingerId = -1;      // the finger that drives the ghost; -1: none
  eng::Ref<Snappable> _MovingSnappable;
  float _PlacingYoffset = 0;     // the entry's lift while placing
  bool _UsePlacingOffset = false;
  bool _DuplicatingFactionOverride = false;  // a copied or carried unit: its side is the one it had
  eng::Ref<GroundAligner> _GroundAligner;    // the ghost's aligner, which registers itself
  eng::Vec2 _LastScreenPosition{0, 0};       // the finger position last processed
  eng::Ref<SandboxHistory> _SandboxHistory;  // the scene's undo history
  std::string _CachedCheckpointText;         // text carried to the object made at the drop

  // Content references.
  // The catalogue of placeable things; an entry's place in it is the kind saves and undo steps store.
  std::vector<eng::Asset<SandboxItem>> _ListOfSandboxItem;
  std::vector<eng::Ref<eng::Object>> _Submenu;  // palette panels; 1 and 2 the unit palettes of the armies
  eng::LayerMask _PlacementLayerMask = 0;       // ground
  eng::LayerMask _PlacementLayerWaterMask = 0;  // water surfaces
  eng::Ref<eng::Object> _EditModeButtons;       // the edit-mode panel
  // 0 delete mode, 1 edit-mode panel open, 2 to 6 the edit modes Move to UpDown.
  std::vector<eng::Ref<eng::Object>> _HighlightImages;
  eng::Ref<eng::Object> _Water;                       // the scene's water surface; may be unset
  eng::Ref<eng::UiRect> _BarBorderPointRectTransform;  // its y is the top of the palette bar
  eng::Ref<eng::Object> _MovingAxesPopupBar;
  eng::Ref<eng::Object> _RotateAxesPopupBar;
  std::vector<eng::Ref<eng::UiImage>> _EditingDots;  // one per axis
  std::vector<eng::Ref<eng::Object>> _EditingLocks;
  std::vector<eng::Ref<eng::UiImage>> _EditingRotationDots;
  std::vector<eng::Ref<eng::Object>> _RotationAxesButtonHighlights;
  std::vector<std::shared_ptr<eng::Sprite>> _EditingDotsSprites;  // 0 off, 1 on
  std::vector<eng::Ref<eng::Object>> _TrenchUiTabs;               // 0 normal, 1 flipped
  eng::Ref<eng::Object> _CreateSignMenu;
  eng::Ref<eng::Object> _CreateScenarioTextMenu;
  eng::Ref<eng::UiText> _SignFillingText;
  std::vector<eng::Ref<LocalizationText>> _EnemyAiLocalizationTexts;  // one per start command
  eng::Ref<eng::UiText> _EnemyAiLevelText;
  eng::Ref<eng::Object> _BriefingTextObject;  // shows the briefing at the battle start
  eng::Ref<eng::Object> _FreeiewUiToIgnore;   // the free-view panel; it covers the screen, yet lets picks through
  eng::Ref<eng::Object> _DeactivateIfWaterPlacedOnMap;  // the map's own water; may be unset
  bool _IsMenu = false;                                 // the menu's copy: the save list only
  eng::Ref<SandboxWeatherManager> _SandboxWeatherManager;  // bound with the sandbox weather
  eng::Ref<Vellacraft::TerrainSaving> _TerrainSaving;      // the terrain file of each save
  eng::Ref<eng::Camera> _RtsCamera;                        // found at the start

  // Saved scenes.
  std::vector<ItemData> _SavingData;     // the scene's records, refilled by each save
  std::vector<SceneData> _SceneDataList;  // the save index, in step with its file
  std::string _SaveDataText;              // the item text built last
  std::string _SaveSceneData;             // the index text built last
  std::string _OverwritingLevelText;      // the save the overwrite question is about
  std::string _DeletingLevelText;         // the save the delete question is about
  eng::Color _MyGreyColor{0.1f, 0.1f, 0.1f, 1};  // tint of every other row
  // The save list and its dialogs.
  eng::Ref<eng::Object> _SaveListCanvas;
  eng::Ref<eng::UiText> _SaveLoadText;                // the list's title
  std::vector<eng::Ref<LocalizationText>> _LocalizedWords;  // 0 the saving title, 1 the loading title
  eng::Ref<eng::Object> _NewSaveButton;               // template of the new-save row
  eng::Ref<eng::Object> _SaveButtonPrefab;            // template of a save's row
  eng::Ref<eng::Object> _Elements;                    // the rows' parent
  eng::Ref<eng::Object> _AlertOverwriteSave;
  eng::Ref<eng::UiText> _OverwriteMenuSaveName;
  eng::Ref<eng::Object> _NewSaveNameCanvas;
  eng::Ref<eng::UiText> _NewSaveNameText;             // the name typed in the new-save dialog
  eng::Ref<eng::Object> _AlertBeforeDeleting;
  eng::Ref<eng::UiText> _DeleteMenuSaveName;
  eng::Ref<eng::Object> _SaveList;                    // the scene's save-list object

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  // Reads the save index file into _SceneDataList.
  void OpenScenaDataManager();
  // Opens what the previous scene asked for: a named save, or the auto-save after a battle.
  void LateStart();

  // Palette press: a ghost of the entry, from the world origin.
  void PressCreateSandboxItem(const eng::Asset<SandboxItem>& sandboxItem);
  // Copy or carry press: a ghost of the entry at an existing object's pose; a unit keeps `faction`.
  void PressCreateSandboxItem(const eng::Asset<SandboxItem>& sandboxItem, const eng::Vec3& pPositon,
                              const eng::Quat& pRotation, const eng::Vec3& pScale, const eng::Vec3& pStartScale,
                              GlobalEnums::Faction faction, const std::string& checkpointText);
  // Moves the ghost to the ground or water under the screen point; a point already processed casts nothing.
  void SetPlacementPosition(eng::Vec2 screenPosition);
  void HitFinalPosition(const eng::RaycastHit& hit);
  // The finger lifted at screen height MousePosition: placed below the palette bar, else dropped.
  void ReleaseSandboxItem(float MousePosition);
  void UpdateUndoRedoButtons();

  void OpenSubmenu(int indexOfMenu);
  void CloseAllSubmenu();
  void OpenAllyFaction();
  void OpenEnemyFaction();

  // The toolbar: delete mode, the edit-mode panel and its tools, the axis pop-ups.
  void DeleteSandboxItem();
  void EditMode();
  void SetEditMode(int editMode);
  void ResetEditFunctions();
  void ResetHighlihtImages();
  void ChangeEditingX();
  void ChangeEditingY();
  void ChangeEditingZ();
  void UpdateEditingAxesBar();
  void ChangeEditingRotationAxis(int pRotationAxis);
  void UpdateRotationAxesBar();
  void ChangeUsingLocalRotation();

  // The text popup of signs and scenario texts: armed by a sign's palette button, opened by the next sign
  // enabled, confirmed into the sign, its item and its creation step.
  void StartEditingSignTextAfterDrop();
  void RequestFillText(SignTextController* _SignTextController, bool pCreateScenarioTextMenu);
  void SetSignFillingText(eng::UiText* text);
  void ConfirmFilledSignText();

  void OpenTrenchTab();
  void TrenchTabPressInvert();
  void ChangeEnemyAILogicLevel();
  // The label of the enemy's start command; a command with no text leaves it as it was.
  void UpdateEnemyAiLogicText();

  // An interstitial once the sandbox advert counter is due; never while the battle runs.
  void ShowAd();
  // Hides the editor markers and the road points that a load brought back.
  void HideEntitiesAfterLoad();

  // Saved scenes. Each writes terrain, item file and index in that order and stops, with an error naming
  // the file, at the first step that fails; every file is replaced whole, so a failure loses nothing.
  // True when everything was written.
  bool SaveSandboxLevel(const std::string& pNameOfSave, bool autoSave);
  // Loads the save named _NameOfSave, or the auto-save. True when something was loaded.
  bool LoadSandboxLevel(bool loadAutoSave);
  SceneData ReturnFromSceneDataManagerBySaveName(const std::string& pNameOfSave) const;
  bool NameExistsInSceneData(const std::string& pNameOfSave) const;
  void SameNameInSceneDataManager(const std::string& nameOfSave);
  void UpdateMapOwnership();
  void DeleteSandboxLevel(const std::string& pNameOfSave);

  // The save list and its dialogs.
  void OpenSaveListCanvas(bool pIsSaving);
  void ExitListCanvas();
  void AlertBeforeDeleting(const std::string& pDeletingLevelName);
  void DeleteAccept();
  void DeleteNotAccept();
  void AlertBeforeOverwriting(const std::string& pOverwriteLevelName);
  void OverwriteAccept();
  void OverwriteNotAccept();
  void OpenNewSaveMenu();
  void SaveNewLevelPress();
  void SaveNewLevelBack();

  // The community-map bridge: the scene's item text, its scene record, and a downloaded record taken in.
  std::string GetCommunityMapLayout();
  std::string CreateSceneCommunityMapJson(const std::string& saveName);
  bool AddSceneFromDownloadedCommunityMapJson(const std::string& sceneItemJson);
  // Fetches a shared map and, once its layout, scene record and terrain have all passed their checks,
  // puts it in as a local save: both files replaced together, then the index entry and the count. Any
  // failure leaves the saves as they were. Run by the map browser, and ends with it.
  eng::Routine DownloadCommunityMap(std::string mapKey);

  static void describe(eng::Binder<SandboxController>& b);

 private:
  void setCameraControl(bool on) const;
  void showHighlight(size_t index, bool shown) const;
  // Game seconds towards the persisted advert counter, one count a second.
  void advertTick();
  bool isUnitGhost() const;
  // The hit that the ghost's copy offset is measured from: taken once, at the first hit after the press.
  eng::Vec3 offsetFrom(const eng::Vec3& hitPoint);

  // Whether the drop of this ghost is a carried object (it keeps the id it was picked up with), fixed when
  // the ghost is made: the edit tool may change while the ghost is dragged by another finger.
  bool carried_ = false;

  void collectScene();
  bool writeSceneIndex(const std::vector<SceneData>& list);
  void setCameraControlIfCamera(bool on) const;
  static void show(const eng::Ref<eng::Object>& o, bool shown);

  // The index file did not read whole: it is moved aside before the next rewrite, never written over.
  bool indexDamaged_ = false;
};

}  // namespace game
