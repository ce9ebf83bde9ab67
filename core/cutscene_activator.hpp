#pragma once
// CutsceneActivator: keeps a campaign cutscene for one level of one chapter, for one army or any. When the
// battle being played is that level the cutscene is switched on at start; otherwise the cutscene and the
// activator go.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class CutsceneActivator : public eng::Component {
 public:
  // Armies by SavedValues._Faction numbering, or either.
  enum class FACTION { Allies = 0, Axis = 1, Any = 2 };
  static constexpr int kLevelsInFirstChapter = 27;

  eng::Ref<eng::Object> _CutsceneActivateObject;
  int _LevelNumber = 1;
  FACTION _CutsceneFaction = FACTION::Allies;
  int _Chapter = 1;  // from _LevelNumber at start

  void onStart() override;

  static void registerNames();
  static void describe(eng::Binder<CutsceneActivator>& b);
};

}  // namespace game
