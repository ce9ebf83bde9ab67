#pragma once
// TrenchManager: the trench menu's side of the trench tool (the hub's _TrenchManager). It makes the chosen
// tool and keeps the list of trench pieces in the scene, whose plus-sign connection points show while a
// trench type is chosen.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class TrenchBuilder;

class TrenchManager : public eng::Component {
 public:
  std::vector<eng::Ref<TrenchBuilder>> _TrenchBuilders;
  std::vector<eng::Ref<eng::Object>> _TrenchCreators;  // trench tool templates, by trench type

  // Chooses the trench type and makes its tool at this object's pose.
  void CreateTrench(int pTrenchIndex);
  void UpdateTrenches();
  void RegisterTrenchBuilder(TrenchBuilder* t);
  void UnregisterTrenchBuilder(TrenchBuilder* t);

  static void describe(eng::Binder<TrenchManager>& b);
};

}  // namespace game
