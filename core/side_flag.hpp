#pragma once
// SideFlag: a model drawn in the colour of the army the player plays, such as the flags of the player's
// build slots. The army is known only once the battle starts (chosen in the menu, or the sandbox's side),
// so the flag takes its side's material then. The window alone reads it: it is no part of the game's state.
//
//   "SideFlag": {"model": {"asset": "models/flag.glb"},
//                "_AlliedMaterial": {"asset": "materials/units/AlliedFlag.mat.json"},
//                "_GermanMaterial": {"asset": "materials/units/GermanFlag.mat.json"}}
#include <memory>

#include "engine/render/model_view.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SideFlag : public eng::ModelView {
 public:
  std::shared_ptr<eng::Material> _AlliedMaterial;
  std::shared_ptr<eng::Material> _GermanMaterial;

  void onStart() override;

  static void describe(eng::Binder<SideFlag>& b);
};

}  // namespace game
