#include "core/side_flag.hpp"

#include "core/build_enemy_formation.hpp"
#include "core/game_controller.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace game {

void SideFlag::onStart() {
  const GameController* hub = GameController::_I.get();
  const BuildEnemyFormation* formation = hub ? hub->BuildEnemyFormation() : nullptr;
  // Without a line-up there is no chosen army to show: the Allied colours, the menu's default side.
  sideMaterial = formation && formation->PlayerIsGerman() ? _GermanMaterial : _AlliedMaterial;
}

void SideFlag::describe(eng::Binder<SideFlag>& b) {
  b.base<eng::ModelView>()
      .field("_AlliedMaterial", &SideFlag::_AlliedMaterial)
      .field("_GermanMaterial", &SideFlag::_GermanMaterial);
}

}  // namespace game
