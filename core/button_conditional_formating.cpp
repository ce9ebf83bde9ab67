#include "core/button_conditional_formating.hpp"

#include "engine/content/binder.hpp"

namespace game {

void ButtonConditionalFormating::describe(eng::Binder<ButtonConditionalFormating>& b) { b.base<eng::Component>(); }

}  // namespace game
