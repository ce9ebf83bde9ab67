#pragma once
// VersionText: the version label, "v" + the application's version + _EndingString, written on its first
// frame.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiText;
}  // namespace eng

namespace game {

class VersionText : public eng::Component {
 public:
  eng::Ref<eng::UiText> _VersionText;
  std::string _EndingString;

  void onStart() override;

  static void describe(eng::Binder<VersionText>& b);
};

}  // namespace game
