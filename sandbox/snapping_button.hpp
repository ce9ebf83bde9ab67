#pragma once
// SnappingButton: the toolbar switch of object snapping. Its two objects show which way the switch stands.
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class SnappingButton : public eng::Component {
 public:
  eng::Ref<eng::Object> _SnappingOnObject;
  eng::Ref<eng::Object> _SnappingOffObject;

  // Button handler: flips SavedValues._ObjectSnapping (saved with the other persisted values).
  void ChangeSnapping();

  void onStart() override;
  void onEnable() override;

  static void describe(eng::Binder<SnappingButton>& b);

 private:
  void refresh() const;
};

}  // namespace game
