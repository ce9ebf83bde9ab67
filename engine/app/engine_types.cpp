/*
 * Calls each engine module's registration in turn, then adds the model checks, so that one call
 * prepares everything content can name.
 */
#include "engine/app/engine_types.hpp"

#include "engine/anim/register.hpp"
#include "engine/app/model_check.hpp"
#include "engine/audio/register.hpp"
#include "engine/content/content.hpp"
#include "engine/nav/register.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "engine/terrain/register.hpp"
#include "engine/ui/register.hpp"

namespace eng {

void registerEngineTypes() {
  registerContentTypes();
  registerRenderTypes();
  registerAnimationTypes();
  registerAudioTypes();
  registerPhysicsTypes();
  registerTerrainTypes();
  registerNavTypes();
  registerUiTypes();
  static bool modelChecks = false;
  // addModelChecks has no guard of its own; this flag keeps repeated calls from adding the check
  // twice.
  if (!modelChecks) addModelChecks();
  modelChecks = true;
}

}  // namespace eng
