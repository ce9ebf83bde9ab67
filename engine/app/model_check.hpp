#pragma once
// The content check's look at models: every template object with a ModelView names a model that loads,
// and where the same object has an animator, the model has a clip for each of the animator's states, as
// long as the state (a stale model after a graph changed is an error, not a slow-motion walk).
namespace eng {

void addModelChecks();

}  // namespace eng
