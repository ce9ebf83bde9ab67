#pragma once
// A content check: every template that first-person fire or its animation events make per shot or per event
// (muzzle effect, tracer, case, empty clip, reload sound) must end by itself, through a DestroyObject, a
// one-shot audio source or the tracer's own fade; otherwise a long fight piles objects up without bound.
namespace game {

// Adds the check to the content check once, however often types are registered.
void addShotEffectLifetimeCheck();

}  // namespace game
