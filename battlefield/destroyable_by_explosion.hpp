#pragma once
// DestroyableByExplosion: a prop that any blast reaching it replaces by its destroyed template.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class DestroyableByExplosion : public eng::Component {
 public:
  eng::Ref<eng::Object> _DestroyedTemplate;
  eng::Ref<eng::Object> _ExplicitObjectToDestroy;  // this object when unset

  void DestroyObject();

  static void describe(eng::Binder<DestroyableByExplosion>& b);
};

}  // namespace game
