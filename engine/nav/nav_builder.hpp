#pragma once
// Builds the scene's navigation mesh from every live NavSource whenever it is enabled: switching its object off
// and on again rebuilds (the build itself runs at the next query or navigation phase, see NavSystem). Disabling
// it drops the mesh.
#include "engine/nav/nav_settings.hpp"
#include "engine/runtime/object.hpp"

namespace eng {

template <class T>
class Binder;
class NavBuilder : public Component {
 public:
  NavBuildSettings settings = NavBuildSettings::project();

  // Asks for a fresh build with the current sources and settings, as off-and-on would.
  void rebuild();

  void onEnable() override;
  void onDisable() override;

  static void describe(Binder<NavBuilder>& b);
};

}  // namespace eng
