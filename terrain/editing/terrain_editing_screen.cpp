/*
 * Runs the terrain-editing screen: it swaps cameras, holds the brush settings and turns pointer
 * rays into strokes and undo steps. A stroke goes through BeginStroke, then StrokeAlong each
 * frame, then EndStroke, which records it, or CancelStroke, which puts the ground back. The open
 * stroke, the history and the terrain each belongs to are the shared state, and both are given up
 * when their terrain is replaced. Changing the brush mode or paint layer, undoing, redoing and
 * closing the screen all end an open stroke first. RefreshWidgets then brings buttons and sliders
 * into line.
 */
#include "terrain/editing/terrain_editing_screen.hpp"

#include <algorithm>
#include <cmath>

#include "core/saved_values.hpp"
#include "engine/content/binder.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_slider.hpp"
#include "terrain/constants.hpp"
#include "terrain/legit_terrain.hpp"
#include "terrain/terrain_setter.hpp"

namespace game {

namespace {
// Alphamap texel rectangle of a step over the splat map, for the grass regrowth.
void regrowGrass(const TerrainEditStep& step) {
  // Grass follows the splat weights, so undoing or redoing a height step leaves it alone.
  if (step.grid != TerrainEditStep::Grid::Alphamaps) return;
  Vellacraft::TerrainSetter* setter = Vellacraft::TerrainSetter::_I.get();
  if (!setter) return;
  // One rectangle around all tiles: for a diagonal stroke it also takes in ground between them
  // that the step did not change.
  const eng::GridRect r = step.bounds();
  setter->RegenerateGrassFromSplatMapsAlphaRect(r.x, r.y, r.width, r.height);
}
}  // namespace

// The setter's terrain is preferred, and the search over LegitTerrain markers is the fallback.
// Both pass over a terrain being destroyed, so during a replacement the old one is not picked.
eng::Terrain* TerrainEditingScreen::GameTerrain() {
  if (Vellacraft::TerrainSetter* setter = Vellacraft::TerrainSetter::_I.get())
    if (eng::Terrain* t = setter->_Terrain.get())
      if (!t->object().isDestroying() && t->getComponent<LegitTerrain>()) return t;
  for (LegitTerrain* marker : runtime().findObjectsOfType<LegitTerrain>())
    if (eng::Terrain* t = marker->getComponent<eng::Terrain>())
      if (!t->object().isDestroying()) return t;
  return nullptr;
}

void TerrainEditingScreen::ForgetTerrainEdits(eng::Runtime& runtime) {
  for (TerrainEditingScreen* screen : runtime.findObjectsOfType<TerrainEditingScreen>(true)) {
    // A stroke under way belongs to the terrain that goes: it is dropped, not recorded.
    screen->stroke_.reset();
    screen->strokeTerrain_ = nullptr;
    screen->history_.Clear();
    screen->historyTerrain_ = nullptr;
    screen->RefreshWidgets();
  }
}

// Steps hold grid positions and values of one particular terrain, so a different terrain empties
// the history before anything is recorded or undone on it.
void TerrainEditingScreen::checkTerrain(eng::Terrain* terrain) {
  if (historyTerrain_.get() == terrain) return;
  history_.Clear();
  historyTerrain_ = terrain;
}

TerrainBrush TerrainEditingScreen::brush() const {
  TerrainBrush b;
  // The mode is a plain integer field that content can set, so it is clamped before it becomes an
  // enum value.
  b.mode = static_cast<TerrainBrushMode>(std::clamp(_BrushMode, 0, kTerrainBrushModes - 1));
  b.size = _BrushSize;
  b.strength = _BrushStrength;
  b.layer = _PaintLayer;
  b.flattenHeight = flattenHeight_;
  return b;
}

// --- Opening and closing -------------------------------------------------------------------------------

void TerrainEditingScreen::OpenTerrainEditing() {
  eng::Object* strategy = _StrategyCamera.get();
  if (eng::Object* editing = _EditingCamera.get()) {
    if (strategy) {
      // The editing camera takes over the strategy camera's pose, so the view does not jump when
      // they swap.
      editing->transform().setPosition(strategy->transform().position());
      editing->transform().setRotation(strategy->transform().rotation());
    }
    editing->setActive(true);
  }
  if (strategy) strategy->setActive(false);
  // When the screen is already open the list is kept: the objects it names are inactive now, so
  // the loop below would skip them and closing would not bring them back.
  if (!object().activeSelf()) hiddenForEditing_.clear();
  for (const eng::Ref<eng::Object>& o : _HideWhileEditing) {
    eng::Object* p = o.get();
    // Only objects that are active now are listed, so closing does not switch on something that
    // was already off.
    if (!p || !p->activeSelf()) continue;
    p->setActive(false);
    hiddenForEditing_.push_back(o);
  }
  object().setActive(true);
}

void TerrainEditingScreen::CloseTerrainEditing() {
  object().setActive(false);
  for (const eng::Ref<eng::Object>& o : hiddenForEditing_)
    if (eng::Object* p = o.get()) p->setActive(true);
  hiddenForEditing_.clear();
  if (eng::Object* editing = _EditingCamera.get()) editing->setActive(false);
  // The strategy camera clears the editing flag as it comes back.
  if (eng::Object* strategy = _StrategyCamera.get()) strategy->setActive(true);
}

void TerrainEditingScreen::onEnable() {
  SavedValues::_IsProEditing = true;
  RefreshWidgets();
}

void TerrainEditingScreen::onDisable() {
  // Ending the stroke here records it and does the postponed height refresh; otherwise it would
  // stay open with the screen closed.
  if (stroke_) EndStroke();
  SavedValues::_IsProEditing = false;
}

// --- Brush settings ------------------------------------------------------------------------------------

void TerrainEditingScreen::SelectBrush(int pMode) {
  if (pMode < 0 || pMode >= kTerrainBrushModes) return;
  // A stroke keeps the mode it began with, so a new mode can only take effect in a new stroke.
  if (stroke_) EndStroke();
  _BrushMode = pMode;
  RefreshWidgets();
}

void TerrainEditingScreen::SelectPaintLayer(int pLayer) {
  if (pLayer < 0) return;
  // With no terrain to ask, the layer is accepted as it is; painting later refuses a layer the
  // terrain lacks.
  if (const eng::Terrain* t = GameTerrain(); t && pLayer >= t->terrainData().alphamapLayers()) return;
  // Ending the stroke keeps each paint stroke to a single layer, since StrokeAlong reads the
  // current layer every frame.
  if (stroke_) EndStroke();
  _PaintLayer = pLayer;
  _BrushMode = static_cast<int>(TerrainBrushMode::Paint);
  RefreshWidgets();
}

void TerrainEditingScreen::SetBrushSize(float pSize) {
  if (!std::isfinite(pSize)) return;
  // The screen's limits apply only within the brush's own: limits of 0.1 and 400 act as 0.5 and
  // 250. The lower limit must not exceed the upper one, as std::clamp requires.
  _BrushSize = std::clamp(pSize, std::max(_MinBrushSize, TerrainBrush::kMinSize),
                          std::min(_MaxBrushSize, TerrainBrush::kMaxSize));
  RefreshWidgets();
}

void TerrainEditingScreen::SetBrushStrength(float pStrength) {
  if (!std::isfinite(pStrength)) return;
  _BrushStrength = std::clamp(pStrength, 0.0f, Vellacraft::Constants::MAX_BRUSH_STRENGTH);
  RefreshWidgets();
}

void TerrainEditingScreen::StepBrushSize(int pSteps) {
  // Steps multiply, so they feel alike at every size, and a step back undoes a step forward unless
  // a limit cut it: with a step of 1.2, size 10 goes to 12 and back to 10.
  SetBrushSize(_BrushSize * std::pow(_BrushSizeStep, static_cast<float>(pSteps)));
}

void TerrainEditingScreen::RefreshWidgets() {
  // A button that can do nothing fades.
  const auto showEnabled = [this](eng::UiButton* button, bool enabled) {
    if (!button) return;
    button->interactable = enabled;
    if (eng::UiImage* image = button->getComponent<eng::UiImage>()) {
      image->color = _IdleColor;
      if (!enabled) image->color.a *= 0.4f;
    }
  };
  showEnabled(_UndoButton.get(), history_.CanUndo());
  showEnabled(_RedoButton.get(), history_.CanRedo());
  // Set without notifying, so that a refresh does not count as the user moving the slider.
  if (eng::UiSlider* s = _SizeSlider.get()) s->setValueWithoutNotify(_BrushSize);
  if (eng::UiSlider* s = _StrengthSlider.get()) s->setValueWithoutNotify(_BrushStrength);
  for (std::size_t i = 0; i < _BrushButtons.size(); ++i)
    if (eng::UiImage* image = _BrushButtons[i].get())
      image->color = static_cast<int>(i) == _BrushMode ? _SelectedColor : _IdleColor;
  // Outside paint mode no layer is shown as picked, though _PaintLayer keeps its value.
  const bool painting = _BrushMode == static_cast<int>(TerrainBrushMode::Paint);
  for (std::size_t i = 0; i < _LayerButtons.size(); ++i) {
    eng::UiImage* image = _LayerButtons[i].get();
    if (!image) continue;
    eng::Color c = i < _LayerColors.size() ? _LayerColors[i] : _IdleColor;
    // The picked layer shows at full colour, the others dimmed.
    if (!(painting && static_cast<int>(i) == _PaintLayer)) c = eng::Color(c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, c.a);
    image->color = c;
  }
}

// --- Strokes -------------------------------------------------------------------------------------------

void TerrainEditingScreen::BeginStroke() {
  if (stroke_) EndStroke();
  eng::Terrain* terrain = GameTerrain();
  if (!terrain) return;
  // Done before the stroke starts, so that EndStroke records into a history that belongs to this
  // terrain.
  checkTerrain(terrain);
  // The stroke holds a reference to this terrain's data, so strokeTerrain_ has to be checked
  // before each later use of the stroke.
  stroke_.emplace(terrain->terrainData(), brush().mode);
  strokeTerrain_ = terrain;
  flattenPicked_ = false;
}

bool TerrainEditingScreen::StrokeAlong(const eng::Ray& ray, float dt) {
  if (!stroke_) return false;
  eng::Terrain* terrain = strokeTerrain_.get();
  if (!terrain || terrain->object().isDestroying()) {
    // The stroke is dropped without Finish or Cancel, as both would reach into the data of a
    // terrain that is going.
    stroke_.reset();
    return false;
  }
  // The mask holds only the terrain's own layer, so objects on other layers do not block the
  // brush. Something else on that layer can still be hit, which the next check refuses.
  const auto hit = eng::physics().raycast(ray.origin, ray.direction, kRayLength, eng::LayerMask{1} << terrain->object().layer());
  // Only the game terrain's own ground counts: a ray that leaves it paints nothing.
  if (!hit || !hit->collider || &hit->collider->object() != &terrain->object()) return false;
  const eng::Vec3 local = hit->point - terrain->position();
  const eng::TerrainData& data = terrain->terrainData();
  // The level is taken once, at the stroke's first hit, and kept; picked anew each frame, it would
  // follow the ground and flatten nothing. A hit 30 up on a terrain 120 high gives 0.25.
  if (!flattenPicked_) {
    flattenPicked_ = true;
    const eng::Vec3 size = data.size();
    flattenHeight_ = size.y > 0 ? std::clamp(local.y / size.y, 0.0f, 1.0f) : 0.0f;
  }
  return stroke_->Apply(brush(), local, dt);
}

void TerrainEditingScreen::EndStroke() {
  if (!stroke_) return;
  // Finish reads the grid, so it runs only while the terrain lives; otherwise an empty step stands
  // in and nothing is recorded.
  const bool live = strokeTerrain_.get() && !strokeTerrain_->object().isDestroying();
  TerrainEditStep step = live ? stroke_->Finish() : TerrainEditStep{};
  stroke_.reset();
  strokeTerrain_ = nullptr;
  // A stroke that wrote nothing leaves the history untouched, so steps waiting for redo survive
  // it.
  if (step.empty()) return;
  history_.Record(std::move(step));
  RefreshWidgets();
}

void TerrainEditingScreen::CancelStroke() {
  if (!stroke_) return;
  if (strokeTerrain_.get() && !strokeTerrain_->object().isDestroying()) stroke_->Cancel();
  stroke_.reset();
  strokeTerrain_ = nullptr;
}

// --- Undo and redo -------------------------------------------------------------------------------------

void TerrainEditingScreen::afterHistoryStep(const TerrainEditStep& step) {
  regrowGrass(step);
  RefreshWidgets();
}

void TerrainEditingScreen::UndoTerrainEdit() {
  // An open stroke becomes the newest step first, so undo takes back that very stroke if it wrote
  // anything.
  if (stroke_) EndStroke();
  eng::Terrain* terrain = GameTerrain();
  if (!terrain) return;
  checkTerrain(terrain);
  if (const TerrainEditStep* step = history_.Undo(terrain->terrainData())) afterHistoryStep(*step);
  // Refreshed even when nothing was undone, because the history may just have been cleared and the
  // buttons must show it.
  RefreshWidgets();
}

void TerrainEditingScreen::RedoTerrainEdit() {
  // If the open stroke wrote anything, recording it drops the undone steps, and the redo then
  // finds nothing to do.
  if (stroke_) EndStroke();
  eng::Terrain* terrain = GameTerrain();
  if (!terrain) return;
  checkTerrain(terrain);
  if (const TerrainEditStep* step = history_.Redo(terrain->terrainData())) afterHistoryStep(*step);
  RefreshWidgets();
}

void TerrainEditingScreen::describe(eng::Binder<TerrainEditingScreen>& b) {
  using S = TerrainEditingScreen;
  // The strings are the names members are registered under, so renaming a member in code does not
  // change them.
  b.base<eng::Component>()
      .field("_BrushMode", &S::_BrushMode)
      .field("_BrushSize", &S::_BrushSize)
      .field("_BrushStrength", &S::_BrushStrength)
      .field("_PaintLayer", &S::_PaintLayer)
      .field("_MinBrushSize", &S::_MinBrushSize)
      .field("_MaxBrushSize", &S::_MaxBrushSize)
      .field("_BrushSizeStep", &S::_BrushSizeStep)
      .field("_SizeSlider", &S::_SizeSlider)
      .field("_StrengthSlider", &S::_StrengthSlider)
      .field("_UndoButton", &S::_UndoButton)
      .field("_RedoButton", &S::_RedoButton)
      .field("_BrushButtons", &S::_BrushButtons)
      .field("_LayerButtons", &S::_LayerButtons)
      .field("_LayerColors", &S::_LayerColors)
      .field("_SelectedColor", &S::_SelectedColor)
      .field("_IdleColor", &S::_IdleColor)
      .field("_StrategyCamera", &S::_StrategyCamera)
      .field("_EditingCamera", &S::_EditingCamera)
      .field("_HideWhileEditing", &S::_HideWhileEditing)
      .method("OpenTerrainEditing", &S::OpenTerrainEditing)
      .method("CloseTerrainEditing", &S::CloseTerrainEditing)
      .method("SelectBrush", &S::SelectBrush)
      .method("SelectPaintLayer", &S::SelectPaintLayer)
      .method("SetBrushSize", &S::SetBrushSize)
      .method("SetBrushStrength", &S::SetBrushStrength)
      .method("StepBrushSize", &S::StepBrushSize)
      .method("UndoTerrainEdit", &S::UndoTerrainEdit)
      .method("RedoTerrainEdit", &S::RedoTerrainEdit);
}

}  // namespace game
