#pragma once
// Item: a placed sandbox item. Only the free text field the path points keep their place in is here; the
// sandbox work makes it the whole placed item (catalogue index, saving, editing).
#include <string>

#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Item : public eng::Component {
 public:
  std::string _CheckpointText;  // path points: "way_order_mode"
  bool _IsSelected = false;     // the editor's item picker holds it

  static void describe(eng::Binder<Item>& b);
};

}  // namespace game
