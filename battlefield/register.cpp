// Registers this folder's component and record types with the engine's type registry.
#include "battlefield/artillery_projectile.hpp"
#include "battlefield/artillery_unit.hpp"
#include "battlefield/breakable_object.hpp"
#include "battlefield/cover_position.hpp"
#include "battlefield/damageable_object.hpp"
#include "battlefield/destroyable_by_explosion.hpp"
#include "battlefield/explosion.hpp"
#include "battlefield/explosive.hpp"
#include "battlefield/falling_bomb.hpp"
#include "battlefield/flying_rocket.hpp"
#include "battlefield/kill_trigger.hpp"
#include "battlefield/path_cover_generator.hpp"
#include "battlefield/tank_damageable_object.hpp"
#include "battlefield/throwed_grenade.hpp"
#include "battlefield/way_point.hpp"
#include "battlefield/way_points_manager.hpp"
#include "battlefield/waypoint_unit_selector.hpp"
#include "battlefield/wire_damage.hpp"
#include "engine/content/binder.hpp"

namespace game {
// Each call ties a C++ type to a text name. The compiler does not compare the two, so renaming a
// class leaves its string as it was. A component added to this folder needs its header above and
// its own call here.
void registerBattlefieldTypes() {
  // Enumerators are listed by hand, so one added to WayType has no text name until it gets a pair
  // here.
  eng::registerEnum<WayType>("WayType", {{"FPS", WayType::FPS}, {"Ally", WayType::Ally}, {"Enemy", WayType::Enemy}});
  // The same holds for WayMode.
  eng::registerEnum<WayMode>("WayMode",
                             {{"OneWay", WayMode::OneWay}, {"Loop", WayMode::Loop}, {"PingPong", WayMode::PingPong}});
  eng::registerType<WayPoint>("WayPoint");
  eng::registerType<WayPointsManager>("WayPointsManager");
  eng::registerType<WaypointUnitSelector>("WaypointUnitSelector");
  eng::registerType<CoverPosition>("CoverPosition");
  eng::registerType<Explosion>("Explosion");
  eng::registerType<Explosive>("Explosive");
  // No header above bears this type's name, so it comes in through one of the others.
  eng::registerType<ExplosiveOnCollision>("ExplosiveOnCollision");
  eng::registerType<DamageableObject>("DamageableObject");
  // Spelled without the "e" that DamageableObject has; the string follows the class name letter by
  // letter.
  eng::registerType<DamagableCollider>("DamagableCollider");
  eng::registerType<DestroyableByExplosion>("DestroyableByExplosion");
  eng::registerType<BreakableObject>("BreakableObject");
  eng::registerType<TankDamageableObject>("TankDamageableObject");
  eng::registerType<KillTrigger>("KillTrigger");
  eng::registerType<WireDamage>("WireDamage");
  eng::registerType<FallingBomb>("FallingBomb");
  eng::registerType<FlyingRocket>("FlyingRocket");
  // The odd spelling is likewise that of the class.
  eng::registerType<ThrowedGrenade>("ThrowedGrenade");
  eng::registerType<ArtilleryUnit>("ArtilleryUnit");
  eng::registerType<ArtilleryProjectile>("ArtilleryProjectile");
  eng::registerType<PathCoverGenerator>("PathCoverGenerator");
}
}  // namespace game
