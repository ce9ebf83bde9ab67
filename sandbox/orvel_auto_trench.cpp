#include "sandbox/orvel_auto_trench.hpp"

#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "sandbox/item.hpp"
#include "sandbox/line_tools.hpp"
#include "sandbox/sandbox_history.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "sandbox/trench_manager.hpp"

namespace game {

namespace {

void setSelectedTrench(int index) {
  // The index is stored before the manager is asked to update, so the update runs with the new
  // selection in place.
  if (SandboxController* s = line_tools::sandbox()) s->_SelectedTrenchIndex = index;
  const GameController* hub = GameController::_I.get();
  if (TrenchManager* manager = hub ? hub->_TrenchManager.get() : nullptr) manager->UpdateTrenches();
}

void lookAt(eng::Object& piece, const eng::Vec3& target) {
  piece.transform().setRotation(eng::math::lookRotation(target - piece.transform().position()));
}

}  // namespace

void OrvelAutoTrench::onCreate() {
  line_tools::showMultiPlacingMenu(true);
  line_tools::resetEditFunctions();
}

// Lists the preview for release to destroy and makes it the current one. Without a prefab
// _ActualFence becomes empty, and onFrame tries a first preview again in the next frame.
eng::Object* OrvelAutoTrench::makePreview(const eng::Vec3& at) {
  const eng::Object* prefab = _TrenchPlacingVisualPrefab.get();
  eng::Object* preview = prefab ? eng::instantiate(*prefab, at, eng::Quat(1, 0, 0, 0)) : nullptr;
  if (preview) _PlacingVisuals.emplace_back(preview);
  _ActualFence = preview;
  return preview;
}

void OrvelAutoTrench::onFrame() {
  if (released_) return;
  const eng::Input* input = eng::Input::current();
  if (!input) return;
  if (input->mouseButtonDown(0)) {
    _IsBuilding = true;
    line_tools::setCameraControl(false);
  }
  if (_IsBuilding) {
    // Without a ground hit the preview stays as it is, but the button test below still runs, so
    // letting go off the ground also ends the tool.
    if (const std::optional<eng::Vec3> ground = line_tools::groundUnder(input->mousePosition(), _HitLayermask)) {
      _ActualPosition = *ground + eng::Vec3(0, _Yoffset, 0);
      eng::Object* preview = _ActualFence.get();
      if (!preview) {
        const eng::Object* start = _StartTransform.get();
        // A trench begun at a connection point starts at that point instead of under the pointer,
        // so it joins on; the pointer then just gives the heading.
        const eng::Vec3 at = _StartWithTransformPosition && start
                                 ? start->transform().position() + eng::Vec3(0, _Yoffset, 0)
                                 : _ActualPosition;
        preview = makePreview(at);
        if (preview) lookAt(*preview, _ActualPosition);
        setSelectedTrench(-1);
      } else if (eng::math::distance(preview->transform().position(), _ActualPosition) >
                 _TrenchLength * line_tools::kNextPieceSlack) {
        // With a length of 3, a preview at x 0 facing along x and the pointer at x 3.4 give a
        // piece at 0 and the next preview at 3. The piece takes the pose before makePreview
        // replaces the current preview.
        if (const eng::Object* prefab = _TrenchPrefab.get()) {
          eng::Object* piece =
              eng::instantiate(*prefab, preview->transform().position(), preview->transform().rotation());
          // Each piece is its own object to the edit tools, though the history never lists it.
          if (Item* item = piece ? piece->getComponent<Item>() : nullptr) item->_Id = SandboxHistory::GenerateId();
          const SandboxController* s = line_tools::sandbox();
          if (piece && s && s->_TrenchFlipped) {
            eng::Vec3 scale = piece->transform().localScale();
            // Negating x mirrors the piece and keeps its size: a scale of (2, 1, 1) becomes (-2,
            // 1, 1).
            scale.x = -scale.x;
            piece->transform().setLocalScale(scale);
          }
        }
        preview = makePreview(preview->transform().position() + preview->transform().forward() * _TrenchLength);
      }
      if (preview) lookAt(*preview, _ActualPosition);
    }
  }
  // The _IsBuilding test keeps a button release whose press this tool never saw from ending it
  // before a line has begun.
  if (_IsBuilding && input->mouseButtonUp(0)) release();
}

// Sets released_ first so that onFrame does nothing more, then restores the camera and the menu.
// The laid pieces are not in _PlacingVisuals and so remain.
void OrvelAutoTrench::release() {
  released_ = true;
  line_tools::setCameraControl(true);
  setSelectedTrench(-1);
  line_tools::showMultiPlacingMenu(false);
  for (const eng::Ref<eng::Object>& p : _PlacingVisuals)
    if (eng::Object* preview = p.get()) eng::destroy(preview);
  _PlacingVisuals.clear();
  _ActualFence = nullptr;
  eng::destroy(&object());
}

void OrvelAutoTrench::describe(eng::Binder<OrvelAutoTrench>& b) {
  using T = OrvelAutoTrench;
  // The two start fields are left unbound, because they are set on the running tool and are not
  // prefab settings.
  b.base<eng::Component>()
      .field("_TrenchPlacingVisualPrefab", &T::_TrenchPlacingVisualPrefab)
      .field("_TrenchPrefab", &T::_TrenchPrefab)
      .field("_HitLayermask", &T::_HitLayermask)
      .field("_TrenchLength", &T::_TrenchLength)
      .field("_Yoffset", &T::_Yoffset);
}

}  // namespace game
