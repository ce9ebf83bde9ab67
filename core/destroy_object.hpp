#pragma once
// Components that remove objects: on a button or animation event (Destroy), after a time (DestroyObject),
// and the mobile-platform variant that does nothing here (DestroyOnIos).
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class Destroy : public eng::Component {
 public:
  // Bound in content.
  void DestroyOwnObject();

  static void describe(eng::Binder<Destroy>& b);
};

// Its own object goes _Time game seconds after start.
class DestroyObject : public eng::Component {
 public:
  float _Time = 0;

  void onStart() override;

  static void describe(eng::Binder<DestroyObject>& b);
};

// Removes its object only on the other mobile platform; on this one it stays inert.
class DestroyOnIos : public eng::Component {
 public:
  static void describe(eng::Binder<DestroyOnIos>& b);
};

}  // namespace game
