#pragma once
// VoiceoverManager: the battle's voice player. Declared for the hub; the voiceover work fills it in.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class VoiceoverManager : public eng::Component {
 public:
  static void describe(eng::Binder<VoiceoverManager>& b);
};

}  // namespace game
