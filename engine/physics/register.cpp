/*
 * Connects the physics components to the content system and copies the project's physics settings
 * into the world. Each describe function names a component's content fields and pairs each name
 * with a getter and a setter, so values from content pass through the setters, limits and checks
 * included. Derived colliders start from Collider's description and add their own fields to it.
 * Registration is guarded by a static flag and does its work once, while the settings are written
 * again on each call and need a runtime.
 */
#include "engine/physics/register.hpp"

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/content.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/suspension_wheel.hpp"

namespace eng {

// The fields that colliders have in common. The describe functions that begin with
// b.base<Collider>() build on these, so a field added here belongs to them as well.
void Collider::describe(Binder<Collider>& b) {
  b.base<Component>()
      .property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger(); },
                      [](Collider& c, bool v) { c.setTrigger(v); })
      .property<Vec3>("center", [](const Collider& c) { return c.center(); },
                      [](Collider& c, Vec3 v) { c.setCenter(v); });
}

// The size may have negative components: it is stored as given, and halfExtents takes the absolute
// value when the box is measured.
void BoxCollider::describe(Binder<BoxCollider>& b) {
  b.base<Collider>().property<Vec3>("size", [](const BoxCollider& c) { return c.size(); },
                                    [](BoxCollider& c, Vec3 v) { c.setSize(v); });
}

// setRadius raises negative values to 0, so content that gives -1 reads back as 0.
void SphereCollider::describe(Binder<SphereCollider>& b) {
  b.base<Collider>().property<float>("radius", [](const SphereCollider& c) { return c.radius(); },
                                     [](SphereCollider& c, float v) { c.setRadius(v); });
}

// Radius, height and direction can be given in any order, because they are combined only when the
// capsule is measured. A direction outside 0 to 2 is logged and leaves the previous axis in place.
void CapsuleCollider::describe(Binder<CapsuleCollider>& b) {
  b.base<Collider>()
      .property<float>("radius", [](const CapsuleCollider& c) { return c.radius(); },
                       [](CapsuleCollider& c, float v) { c.setRadius(v); })
      .property<float>("height", [](const CapsuleCollider& c) { return c.height(); },
                       [](CapsuleCollider& c, float v) { c.setHeight(v); })
      .property<int>("direction", [](const CapsuleCollider& c) { return c.direction(); },
                     [](CapsuleCollider& c, int v) { c.setDirection(v); });
}

// A mesh is written in content as a name, since the field is a string. The getter gives the
// current mesh's name, or an empty string when there is none; the setter can only turn names known
// to Mesh::primitive back into a mesh.
void MeshCollider::describe(Binder<MeshCollider>& b) {
  b.base<Collider>()
      .property<std::string>(
          "mesh", [](const MeshCollider& c) { return c.mesh() ? c.mesh()->name() : std::string(); },
          [](MeshCollider& c, std::string name) {
            // An empty name takes the mesh away, which mirrors what the getter returns for a
            // collider without one.
            if (name.empty()) {
              c.setMesh(std::shared_ptr<const Mesh>());
            } else if (auto m = Mesh::primitive(name)) {
              // Each assignment wraps the primitive in a new Mesh object, so two colliders given
              // the same name do not share one.
              c.setMesh(std::make_shared<const Mesh>(std::move(*m)));
            } else {
              // An unknown name leaves the previous mesh in place and loading goes on.
              log::warn("MeshCollider: no built-in mesh \"" + name + "\"");
            }
          })
      .property<bool>("convex", [](const MeshCollider& c) { return c.convex(); },
                      [](MeshCollider& c, bool v) { c.setConvex(v); })
      .property<int>("cookingOptions", [](const MeshCollider& c) { return int(c.cookingOptions()); },
                     [](MeshCollider& c, int v) { c.setCookingOptions(static_cast<uint8_t>(v)); });
}

// The centre of mass getter reads com_ directly. centerOfMass() would return the automatic centre
// when none is set, and may sync the world just to read a field.
void RigidBody::describe(Binder<RigidBody>& b) {
  b.base<Component>()
      .property<float>("mass", [](const RigidBody& r) { return r.mass(); }, [](RigidBody& r, float v) { r.setMass(v); })
      .property<float>("drag", [](const RigidBody& r) { return r.drag(); }, [](RigidBody& r, float v) { r.setDrag(v); })
      .property<float>("angularDrag", [](const RigidBody& r) { return r.angularDrag(); },
                       [](RigidBody& r, float v) { r.setAngularDrag(v); })
      .property<bool>("isKinematic", [](const RigidBody& r) { return r.isKinematic(); },
                      [](RigidBody& r, bool v) { r.setKinematic(v); })
      .property<bool>("useGravity", [](const RigidBody& r) { return r.useGravity(); },
                      [](RigidBody& r, bool v) { r.setUseGravity(v); })
      .property<bool>("freezeRotation", [](const RigidBody& r) { return r.freezeRotation(); },
                      [](RigidBody& r, bool v) { r.setFreezeRotation(v); })
      // Given alone, a centre of mass is a custom one; "automaticCenterOfMass": true (read after it) undoes that.
      .property<Vec3>("centerOfMass", [](const RigidBody& r) { return r.com_; },
                      [](RigidBody& r, Vec3 v) { r.setCenterOfMass(v); })
      .property<bool>("automaticCenterOfMass", [](const RigidBody& r) { return !r.customCom_; },
                      [](RigidBody& r, bool v) {
                        // Turning automatic off makes the stored com_ the custom centre.
                        // resetCenterOfMass leaves com_ alone, so setting (0, -0.5, 0), then true,
                        // then false brings (0, -0.5, 0) back.
                        if (v)
                          r.resetCenterOfMass();
                        else
                          r.setCenterOfMass(r.com_);
                      })
      .property<float>("maxAngularVelocity", [](const RigidBody& r) { return r.maxAngularVelocity(); },
                       [](RigidBody& r, float v) { r.setMaxAngularVelocity(v); })
      .property<bool>("interpolate", [](const RigidBody& r) { return r.interpolate(); },
                      [](RigidBody& r, bool v) { r.setInterpolate(v); })
      .property<bool>("continuousCollision", [](const RigidBody& r) { return r.continuousCollision(); },
                      [](RigidBody& r, bool v) { r.setContinuousCollision(v); });
}

// The base is Collider, so a controller also takes "isTrigger" and "center" from content, but none
// of the RigidBody fields such as mass or drag.
void CharacterController::describe(Binder<CharacterController>& b) {
  b.base<Collider>()
      .property<float>("radius", [](const CharacterController& c) { return c.radius(); },
                       [](CharacterController& c, float v) { c.setRadius(v); })
      .property<float>("height", [](const CharacterController& c) { return c.height(); },
                       [](CharacterController& c, float v) { c.setHeight(v); })
      .property<float>("slopeLimit", [](const CharacterController& c) { return c.slopeLimit(); },
                       [](CharacterController& c, float v) { c.setSlopeLimit(v); })
      .property<float>("stepOffset", [](const CharacterController& c) { return c.stepOffset(); },
                       [](CharacterController& c, float v) { c.setStepOffset(v); })
      .property<float>("skinWidth", [](const CharacterController& c) { return c.skinWidth(); },
                       [](CharacterController& c, float v) { c.setSkinWidth(v); })
      .property<float>("minMoveDistance", [](const CharacterController& c) { return c.minMoveDistance(); },
                       [](CharacterController& c, float v) { c.setMinMoveDistance(v); })
      .property<bool>("reportContacts", [](const CharacterController& c) { return c.reportContacts(); },
                      [](CharacterController& c, bool v) { c.setReportContacts(v); });
}

// The flag is set before the work starts, so a nested call returns at once. It is a plain bool
// without a lock, so the first call must not run at the same time as another.
void registerPhysicsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // Collider gets a description but no content name, unlike the concrete types below, whose fields
  // build on it.
  describeType<Collider>();
  registerType<BoxCollider>("BoxCollider");
  registerType<SphereCollider>("SphereCollider");
  registerType<CapsuleCollider>("CapsuleCollider");
  registerType<MeshCollider>("MeshCollider");
  registerType<RigidBody>("RigidBody");
  registerType<CharacterController>("CharacterController");
  registerType<SuspensionWheel>("SuspensionWheel");
}

// Both values are overwritten, so gravity set on this world before the call is lost. Code that
// wants its own gravity must set it afterwards.
void applyPhysicsSettings(Runtime& runtime, const ProjectSettings& project) {
  PhysicsWorld& world = PhysicsWorld::of(runtime);
  world.setGravity(project.gravity);
  world.setQueriesHitTriggers(project.queriesHitTriggers);
}

}  // namespace eng
