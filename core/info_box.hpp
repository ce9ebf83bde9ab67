#pragma once
// InfoBox: a help record shown by the info panel. Its head and content are rewritten with the current
// language's texts each time it is shown; the record's own name (its file name in content) picks the
// panel's tab.
#include <string>

#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class LocalizationText;

struct InfoBox {
  std::string _Head;
  std::string _Content;
  eng::Ref<LocalizationText> _LocalizedHeaderText;
  eng::Ref<LocalizationText> _LocalizedContentText;

  // Set for records made in code; a record loaded from content is named by its file ("Build mode" for
  // records/.../Build mode.rec.json).
  std::string name;
  std::string recordName() const;

  static void describe(eng::Binder<InfoBox>& b);
};

}  // namespace game
