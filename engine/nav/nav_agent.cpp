/*
 * Gives a game object its navigation interface: state lives in a core object, and path work is
 * handed to the NavSystem of the agent's runtime. Enabling registers the agent there and disabling
 * removes it. Simple getters and the stop controls touch only the core, so they reflect what was
 * last written to it.
 */
#include "engine/nav/nav_agent.hpp"

#include "engine/nav/nav_internal.hpp"
#include "engine/nav/nav_system.hpp"

namespace eng {

NavAgent::NavAgent() : core_(std::make_unique<detail::NavAgentCore>()) {}

NavAgent::~NavAgent() = default;

void NavAgent::onEnable() {
  system_ = &NavSystem::of(runtime());
  system_->agentEnabled(*this);
}

void NavAgent::onDisable() {
  // The pointer stays set after this, so a non-null system_ does not mean the agent is registered;
  // other methods test isActiveAndEnabled() as well.
  if (system_) system_->agentDisabled(*this);
}

bool NavAgent::setDestination(const Vec3& target) {
  // Allows a destination to be set before the first onEnable.
  if (!system_) system_ = &NavSystem::of(runtime());
  return system_->agentSetDestination(*this, target);
}

Vec3 NavAgent::destination() const { return core_->hasDestination ? core_->target : transform().position(); }

bool NavAgent::hasDestination() const { return core_->hasDestination; }

void NavAgent::resetPath() {
  if (system_ && isActiveAndEnabled()) system_->agentResetPath(*this);
}

bool NavAgent::hasPath() const { return core_->hasPath; }

bool NavAgent::planning() const { return core_->queued; }

NavPathStatus NavAgent::pathStatus() const { return core_->pathStatus; }

float NavAgent::distanceLeft() const { return core_->hasPath ? core_->distanceLeft : 0.0f; }

Vec3 NavAgent::velocity() const { return core_->velocity; }

void NavAgent::setVelocity(const Vec3& velocity) { core_->velocity = velocity; }

bool NavAgent::isStopped() const { return core_->stopped; }

void NavAgent::stop() {
  // Destination and path are left alone, so resume() only has to clear the flag.
  core_->stopped = true;
  core_->velocity = Vec3(0);
}

void NavAgent::resume() { core_->stopped = false; }

bool NavAgent::warp(const Vec3& p) {
  if (!isActiveAndEnabled()) return false;
  if (!system_) system_ = &NavSystem::of(runtime());
  return system_->agentWarp(*this, p);
}

bool NavAgent::onMesh() const {
  if (!isActiveAndEnabled() || !system_) return false;
  // Lazy like every query: a pending build or carve, then this agent's re-attachment, happen now.
  system_->flush();
  system_->syncAgent(const_cast<NavAgent&>(*this));
  return core_->attached;
}

Vec3 NavAgent::meshPosition() const {
  // Off the mesh, the estimate is the transform's position lowered by baseOffset.
  return core_->attached ? core_->position : transform().position() - Vec3(0, baseOffset, 0);
}

}  // namespace eng
