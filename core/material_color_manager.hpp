#pragma once
// MaterialColorManager: the scene's colour set per time of day. Each entry names a shared material and
// one of its colour properties; applying the set writes the colour of the current time of day into every
// entry, so everything drawn with those materials takes the light of the level. Battle and sandbox
// weather managers both drive it.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
}  // namespace eng

namespace game {

class MaterialColorManager : public eng::Component {
 public:
  enum class TimeOfDay : int32_t { Morning = 0, Day = 1, Evening = 2, Night = 3 };

  struct MaterialColorEntry {
    std::shared_ptr<eng::Material> material;
    std::string colorProperty = "_Color";
    eng::Color morningColor{1, 1, 1, 1};
    eng::Color dayColor{1, 1, 1, 1};
    eng::Color eveningColor{1, 1, 1, 1};
    eng::Color nightColor{1, 1, 1, 1};

    const eng::Color& colorOf(TimeOfDay time) const;

    static void describe(eng::Binder<MaterialColorEntry>& b);
  };

  std::vector<MaterialColorEntry> materialColorEntries;
  TimeOfDay currentTimeOfDay = TimeOfDay::Day;

  void SetTimeOfDay(TimeOfDay timeOfDay);
  // Writes the current time of day's colour into every entry's material.
  void ApplyColors();
  // Writes one colour into every entry's material (a level's tint of the distant-unit impostors).
  void OverrideColor(const eng::Color& overrideColor);

  void onStart() override;

  static void registerNames();
  static void describe(eng::Binder<MaterialColorManager>& b);
};

}  // namespace game
