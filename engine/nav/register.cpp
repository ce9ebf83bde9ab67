/*
 * Ties text names to the data members of the navigation classes through a Binder and registers
 * four component classes under their names. The describe functions hold the name-to-member lists;
 * registerNavTypes is the entry that makes them count. Renaming a string here changes the name
 * that content is matched by, while renaming a member alone does not.
 */
#include "engine/nav/register.hpp"

#include "engine/content/binder.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_settings.hpp"
#include "engine/nav/nav_source.hpp"

namespace eng {

void NavBuildSettings::describe(Binder<NavBuildSettings>& b) {
  b.field("cellSize", &NavBuildSettings::cellSize)
      .field("cellHeight", &NavBuildSettings::cellHeight)
      .field("agentRadius", &NavBuildSettings::agentRadius)
      .field("agentHeight", &NavBuildSettings::agentHeight)
      .field("agentClimb", &NavBuildSettings::agentClimb)
      .field("agentSlope", &NavBuildSettings::agentSlope)
      .field("tileSize", &NavBuildSettings::tileSize)
      .field("minRegionArea", &NavBuildSettings::minRegionArea)
      .field("mergeRegionArea", &NavBuildSettings::mergeRegionArea)
      .field("edgeMaxLength", &NavBuildSettings::edgeMaxLength)
      .field("edgeMaxError", &NavBuildSettings::edgeMaxError)
      .field("detailSampleDistance", &NavBuildSettings::detailSampleDistance)
      .field("detailSampleMaxError", &NavBuildSettings::detailSampleMaxError);
}

// It adds no fields of its own, so only what Component binds is available.
void NavSource::describe(Binder<NavSource>& b) { b.base<Component>(); }

// The whole NavBuildSettings struct is bound as one nested field, which is why registerNavTypes
// describes that struct as well.
void NavBuilder::describe(Binder<NavBuilder>& b) { b.base<Component>().field("settings", &NavBuilder::settings); }

void NavObstacle::describe(Binder<NavObstacle>& b) {
  b.base<Component>().field("center", &NavObstacle::center).field("size", &NavObstacle::size);
}

void NavAgent::describe(Binder<NavAgent>& b) {
  b.base<Component>()
      .field("speed", &NavAgent::speed)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("acceleration", &NavAgent::acceleration)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("baseOffset", &NavAgent::baseOffset);
}

void registerNavTypes() {
  // The flag makes later calls return at once. It is a plain bool, so calls must not run at the
  // same time on several threads.
  static bool done = false;
  if (done) return;
  done = true;
  // The settings are a plain struct inside NavBuilder, so they are described but get no registered
  // name, and this comes before NavBuilder is registered.
  describeType<NavBuildSettings>();
  registerType<NavSource>("NavSource");
  registerType<NavBuilder>("NavBuilder");
  registerType<NavObstacle>("NavObstacle");
  registerType<NavAgent>("NavAgent");
}

}  // namespace eng
