#pragma once
// The one place glm is configured. Include this, never <glm/...> directly.
#define GLM_FORCE_CTOR_INIT        // vectors start at zero, quaternions at identity
#define GLM_FORCE_SILENT_WARNINGS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/quaternion.hpp>
