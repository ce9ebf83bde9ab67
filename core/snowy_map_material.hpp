#pragma once
// SnowyMapMaterial: on a snowy map (the hub's _IsSnowyMap) the mesh renderer of its object draws with
// _SnowyMapMaterial instead; either way the component then goes away.
#include <memory>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
}  // namespace eng

namespace game {

class SnowyMapMaterial : public eng::Component {
 public:
  std::shared_ptr<eng::Material> _SnowyMapMaterial;

  void onEnable() override;

  static void describe(eng::Binder<SnowyMapMaterial>& b);
};

}  // namespace game
