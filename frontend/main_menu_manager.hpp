#pragma once
// MainMenuManager: re-translates the shared content records whose texts code builds from (unit types and
// help boxes),
// each time the menu is enabled and again 0.1 s and 0.2 s later. The records are shared content, so the
// translated texts stay in them for every later scene until the next translation.
#include <vector>

#include "engine/content/asset.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"

namespace game {

struct InfoBox;
class Ranks;

class MainMenuManager : public eng::Component {
 public:
  std::vector<eng::Asset<Ranks>> _Ranks;  // every unit type of both armies
  std::vector<eng::Asset<InfoBox>> _InfoBoxes;

  void Translate();

  void onEnable() override;

  static void describe(eng::Binder<MainMenuManager>& b);
};

}  // namespace game
