#pragma once
// LevelMenuButton: a level button of the menu, carrying one scene name and one level-configuration name
// per chapter (index chapter - 1). The rest of the button comes with the level menu work.
#include <string>
#include <vector>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LevelMenuButton : public eng::Component {
 public:
  std::vector<std::string> _Scenes;
  std::vector<std::string> _Levels;

  static void describe(eng::Binder<LevelMenuButton>& b);
};

}  // namespace game
