#pragma once
// Content registration of the physics components, and the project's physics settings.
namespace eng {

class Runtime;
struct ProjectSettings;

// BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, RigidBody, CharacterController. Idempotent.
void registerPhysicsTypes();

// Gravity and the query trigger default from project.json ("physics": {"gravity", "queriesHitTriggers"}).
// The layer collision matrix needs nothing here: the world reads the runtime's layer registry.
void applyPhysicsSettings(Runtime& runtime, const ProjectSettings& project);

}  // namespace eng
