/*
 * Binds the two lists of unit types, one per army, to the field names that content fills them by.
 */
#include "core/unit_type_records.hpp"

#include "core/ranks.hpp"
#include "engine/content/binder.hpp"

namespace game {

void UnitTypeRecords::describe(eng::Binder<UnitTypeRecords>& b) {
  b.base<eng::Component>()
      .field("_UsTypeRecords", &UnitTypeRecords::_UsTypeRecords)
      .field("_GerTypeRecords", &UnitTypeRecords::_GerTypeRecords);
}

}  // namespace game
