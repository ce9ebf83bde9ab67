#pragma once
// RainTemplateActivator: a weather object authored at three intensities keeps only the one of the level's
// rain, fog or snow level and gets rid of the others.
#include <vector>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class RainTemplateActivator : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _RainLevelTemplates;  // entry i for level i + 1
  bool _IsFog = false;
  bool _IsSnow = false;  // neither flag: rain

  void onStart() override;

  static void describe(eng::Binder<RainTemplateActivator>& b);
};

}  // namespace game
