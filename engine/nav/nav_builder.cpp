/*
 * Hands enable, disable and rebuild calls to the runtime's NavSystem, which builds later;
 * disabling uses find(), so it creates no system.
 */
#include "engine/nav/nav_builder.hpp"

#include "engine/nav/nav_system.hpp"

namespace eng {

void NavBuilder::rebuild() {
  if (isActiveAndEnabled()) NavSystem::of(runtime()).builderEnabled(*this);
}

void NavBuilder::onEnable() { NavSystem::of(runtime()).builderEnabled(*this); }

void NavBuilder::onDisable() {
  if (NavSystem* s = NavSystem::find(runtime())) s->builderDisabled(*this);
}

}  // namespace eng
