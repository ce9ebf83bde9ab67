#pragma once
// DDOLscript: keeps its object (with its whole root's tree) across later scene loads. There is no
// duplicate check: a scene visited twice keeps two.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class DDOLscript : public eng::Component {
 public:
  void onCreate() override;

  static void describe(eng::Binder<DDOLscript>& b);
};

}  // namespace game
