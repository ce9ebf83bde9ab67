#pragma once
// NewInstanceAudioSource: a delayed one-shot. _SecondToNewInstance seconds after it starts, it makes a copy
// of its single template (when set) and of one template drawn from its list (when not empty), each at the
// component's position and rotation; both may play.
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace game {

class NewInstanceAudioSource : public eng::Component {
 public:
  float _SecondToNewInstance = 0;
  eng::Ref<eng::Object> _PrefabAudioSource;
  std::vector<eng::Ref<eng::Object>> _PrefabAudioSourceList;

  void InstantineNewSoundPrefab();

  void onStart() override;

  static void describe(eng::Binder<NewInstanceAudioSource>& b);
};

}  // namespace game
