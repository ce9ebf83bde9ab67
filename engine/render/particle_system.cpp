/*
 * Keeps a particle effect's clock and the flags that say whether it plays; nothing here draws.
 * play() rewinds the clock and hands a registered effect to the render system, simulate() moves
 * the clock on and ends an effect that does not loop, and isEmitting() works out its answer from
 * the flags and that clock.
 */
#include "engine/render/particle_system.hpp"

#include "engine/content/binder.hpp"
#include "engine/render/render_system.hpp"

namespace eng {

void ParticleSystem::play(bool withChildren) {
  if (withChildren) {
    // This list has to include the system itself, because the call returns without touching its
    // own flags. Passing false stops each one from walking its children again.
    for (ParticleSystem* p : getComponentsInChildren<ParticleSystem>(true)) p->play(false);
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  if (registered()) RenderSystem::of(runtime()).run(*this);
}

void ParticleSystem::stop(bool withChildren) {
  if (withChildren) {
    for (ParticleSystem* p : getComponentsInChildren<ParticleSystem>(true)) p->stop(false);
    return;
  }
  playing_ = false;
  paused_ = false;
}

void ParticleSystem::pause(bool withChildren) {
  if (withChildren) {
    for (ParticleSystem* p : getComponentsInChildren<ParticleSystem>(true)) p->pause(false);
    return;
  }
  // A stopped effect stays unpaused. play() clears the pause but also starts again from 0.
  if (playing_) paused_ = true;
}

bool ParticleSystem::isEmitting() const {
  if (!playing_ || paused_ || time_ < startDelay) return false;
  // The end is exclusive: with delay 1 and duration 5 it emits from 1 up to, but not at, 6.
  return loop || time_ < startDelay + duration;
}

void ParticleSystem::simulate(float dt) {
  if (!playing_ || paused_ || dt <= 0) return;
  time_ += dt * simulationSpeed;
  // With delay 1, duration 5 and lifetime 5 the effect ends at 11 on its own clock, which at
  // simulationSpeed 2 is 5.5 seconds of dt.
  if (!loop && time_ >= startDelay + duration + startLifetime) playing_ = false;
}

void ParticleSystem::onEnable() {
  // Children are left alone, so one with playOnCreate off is not started from here.
  if (playOnCreate) play(false);
}

void ParticleSystem::onDisable() { stop(false); }

void ParticleSystem::describe(Binder<ParticleSystem>& b) {
  b.base<Drawable>()
      .field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnCreate", &ParticleSystem::playOnCreate)
      .field("startDelay", &ParticleSystem::startDelay)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("simulationSpeed", &ParticleSystem::simulationSpeed)
      .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .field("look", &ParticleSystem::look);
}

void ParticleSystem::Look::describe(Binder<Look>& b) {
  b.field("count", &Look::count)
      .field("startSize", &Look::startSize)
      .field("endSize", &Look::endSize)
      .field("startColor", &Look::startColor)
      .field("endColor", &Look::endColor)
      .field("startSpeed", &Look::startSpeed)
      .field("spread", &Look::spread)
      .field("gravityModifier", &Look::gravityModifier)
      .field("additive", &Look::additive)
      .field("area", &Look::area)
      .field("stretch", &Look::stretch)
      .field("worldAligned", &Look::worldAligned)
      .field("texture", &Look::texture);
}

}  // namespace eng
