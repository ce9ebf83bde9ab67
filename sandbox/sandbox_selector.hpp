#pragma once
// SandboxSelector: the sandbox editor's item picker. For now it holds only the item picked last; the sandbox
// work makes it pick, move and edit items.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item;

class SandboxSelector : public eng::Component {
 public:
  eng::Ref<Item> _LastSelectedItem;

  static void describe(eng::Binder<SandboxSelector>& b);
};

}  // namespace game
