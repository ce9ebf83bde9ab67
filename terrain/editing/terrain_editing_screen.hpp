#pragma once
// TerrainEditingScreen: the sandbox's terrain-editing screen and its configuration. While it is enabled the
// terrain is being edited (SavedValues::_IsProEditing): placed-item tools pause, the terrain setter regrows
// grass after each released stroke and height correctors keep units on the ground. It holds the brush the
// player picked, runs the strokes that the touch-gesture input (TerrainTouchGestures) feeds it, and keeps
// the undo history of those strokes, which is forgotten whenever the game terrain is loaded, generated or
// cleared (ForgetTerrainEdits).
//
// Opening the screen takes over from the strategy camera: the editing camera starts where the strategy
// camera stands, and the objects listed in _HideWhileEditing (the editor's own panels) are hidden until the
// screen closes.
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "terrain/editing/terrain_brush.hpp"
#include "terrain/editing/terrain_edit_history.hpp"
#include "terrain/editing/terrain_touch_gestures.hpp"

namespace eng {
template <class T>
class Binder;
class Runtime;
class Terrain;
class UiButton;
class UiImage;
class UiSlider;
struct Ray;
}  // namespace eng

namespace game {

class TerrainEditingScreen : public eng::Component {
 public:
  // Rays from the editing camera reach this far.
  static constexpr float kRayLength = 5000;

  int _BrushMode = 0;  // TerrainBrushMode
  float _BrushSize = 10;
  float _BrushStrength = 0.5f;
  int _PaintLayer = 0;
  float _MinBrushSize = 1;
  float _MaxBrushSize = 60;
  float _BrushSizeStep = 1.25f;  // the factor of one size key press

  eng::Ref<eng::UiSlider> _SizeSlider;
  eng::Ref<eng::UiSlider> _StrengthSlider;
  eng::Ref<eng::UiButton> _UndoButton;
  eng::Ref<eng::UiButton> _RedoButton;
  std::vector<eng::Ref<eng::UiImage>> _BrushButtons;  // by TerrainBrushMode
  std::vector<eng::Ref<eng::UiImage>> _LayerButtons;  // by splat layer
  std::vector<eng::Color> _LayerColors;               // how each splat layer looks on its button
  eng::Color _SelectedColor{0.85f, 0.65f, 0.2f, 1};
  eng::Color _IdleColor{0.2f, 0.2f, 0.2f, 0.9f};

  eng::Ref<eng::Object> _StrategyCamera;   // switched off while the screen is open
  eng::Ref<eng::Object> _EditingCamera;    // switched on while the screen is open
  std::vector<eng::Ref<eng::Object>> _HideWhileEditing;

  // --- Buttons and sliders ---------------------------------------------------------------------------
  void OpenTerrainEditing();
  void CloseTerrainEditing();
  void SelectBrush(int pMode);
  void SelectPaintLayer(int pLayer);
  void SetBrushSize(float pSize);
  void SetBrushStrength(float pStrength);
  // Multiplies the size by _BrushSizeStep to the power `pSteps` (the size keys).
  void StepBrushSize(int pSteps);
  void UndoTerrainEdit();
  void RedoTerrainEdit();

  // --- Strokes (fed by the gesture input) ------------------------------------------------------------
  // A new stroke with the current brush; the flatten brush levels to the height first met.
  void BeginStroke();
  // One frame of the stroke where `ray` meets the game terrain; a ray that misses it paints nothing.
  // Gives whether the ground was edited.
  bool StrokeAlong(const eng::Ray& ray, float dt);
  // Ends the stroke and records it as one undo step.
  void EndStroke();
  // Drops the stroke and puts the ground back (a second finger turned it into a camera gesture).
  void CancelStroke();
  bool strokeActive() const { return stroke_.has_value(); }

  TerrainBrush brush() const;
  TerrainEditHistory& history() { return history_; }
  // The game terrain (the one marked LegitTerrain).
  eng::Terrain* GameTerrain();
  // The history of every terrain-editing screen of the runtime is emptied: the terrain was replaced.
  static void ForgetTerrainEdits(eng::Runtime& runtime);

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<TerrainEditingScreen>& b);

 private:
  // The undo and redo buttons' enabled state, the highlighted brush and layer, the sliders.
  void RefreshWidgets();
  // After an undo or redo: drawing refreshed; for weights, grass regrown over the window.
  void afterHistoryStep(const TerrainEditStep& step);
  // Forgets the history when the game terrain is no longer the one it was made on.
  void checkTerrain(eng::Terrain* terrain);

  TerrainEditHistory history_;
  std::optional<TerrainStroke> stroke_;
  eng::Ref<eng::Terrain> strokeTerrain_;
  eng::Ref<eng::Terrain> historyTerrain_;
  bool flattenPicked_ = false;
  // The listed panels that were shown when the screen opened: only these come back when it closes.
  std::vector<eng::Ref<eng::Object>> hiddenForEditing_;
  float flattenHeight_ = 0;
};

}  // namespace game
